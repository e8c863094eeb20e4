// The page's own dialogs: alert, confirm and prompt, bounded, and silenced when the user asks;
// the browser's own questions before leaving a page, before another program starts and before
// a form is sent again.
#include "pagedialogs.h"

#include "identity.h"
#include "pagetext.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

static const QChar ellipsis(0x2026);
// a zero-width space: where a line may wrap, showing nothing
static const QChar wrapPoint(0x200B);

QString boundedPageText(const QString &text)
{
    const int most = 1000;
    return text.size() <= most ? text : text.left(most) + ellipsis;
}

// A label wraps only where a word ends: a run longer than that gets places to wrap.
static QString wrappable(const QString &text)
{
    const int run = 40;
    QString out;
    out.reserve(text.size() + text.size() / run);
    int unbroken = 0;
    for (const QChar c : text) {
        // never between the halves of one character, nor before a mark that belongs to the last
        if (unbroken >= run && !c.isLowSurrogate() && !c.isMark()) {
            out += wrapPoint;
            unbroken = 0;
        }
        out += c;
        unbroken = c.isSpace() ? 0 : unbroken + 1;
    }
    return out;
}

QString shownPageText(const QString &text)
{
    // many short lines push the buttons off the screen as surely as one long line
    const int mostLines = 25;
    QString shown = boundedPageText(text);
    int lines = 1;
    for (int i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if ((c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            && ++lines > mostLines) {
            shown = shown.left(i) + ellipsis;
            break;
        }
    }
    return wrappable(shown);
}

QString otherProgramQuestion(const QUrl &url)
{
    const int schemeMost = 20, head = 120, tail = 60;
    QString scheme = url.scheme();
    if (scheme.size() > schemeMost)
        scheme = scheme.left(schemeMost) + ellipsis;
    // runs of spaces as one, so that padding hides nothing after them
    QString address = withHiddenCharactersShown(url.toString()).simplified();
    if (address.size() > head + tail + 1) {
        const int start = address.at(head - 1).isHighSurrogate() ? head - 1 : head;
        const int end = address.at(address.size() - tail).isLowSurrogate() ? tail - 1 : tail;
        address = address.left(start) + ellipsis + address.right(end);
    }
    return QStringLiteral("Open this %1: link with another program?\n\n%2").arg(scheme, wrappable(address));
}

bool askQuestion(QWidget *parent, const QString &title, const QString &text, const QString &accept,
                 const QString &reject, int inputDelay)
{
    // the window may go while the question is up, and the question with it
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(text, dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(dialog);
    // a letter pressed for the page must not press a button: no "&" makes a mnemonic
    const auto plain = [](QString label) { return label.replace(QLatin1Char('&'), QLatin1String("&&")); };
    buttons->addButton(plain(accept), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("accept"));
    QPushButton *no = buttons->addButton(plain(reject), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // the second click of a double click, or the next letter typed, lands on a button that does
    // not take it yet; Escape and the close button are the dialog's, and work at once
    no->setDefault(true);
    buttons->setEnabled(false);
    QTimer::singleShot(inputDelay, buttons, [buttons, no] {
        buttons->setEnabled(true);
        no->setFocus(Qt::OtherFocusReason);
    });
    const bool yes = dialog->exec() == QDialog::Accepted && dialog;
    delete dialog;
    return yes;
}

bool askOtherProgram(QWidget *parent, const QUrl &url, int inputDelay)
{
    return askQuestion(parent, APP_ID, otherProgramQuestion(url), QStringLiteral("Open"), QStringLiteral("Cancel"),
                       inputDelay);
}

bool askSendFormAgain(QWidget *parent, int inputDelay)
{
    return askQuestion(parent, QStringLiteral("Send the form again?"),
                       QStringLiteral("The page was made from a form you sent. Loading it again sends the form again, "
                                      "which may repeat what it did, such as an order or a payment."),
                       QStringLiteral("Send Again"), QStringLiteral("Cancel"), inputDelay);
}

PageDialogs::PageDialogs()
{
    clock.start();
}

void PageDialogs::alert(QWidget *parent, const QString &host, const QString &message)
{
    if (!blocked)
        show(parent, Kind::Alert, host, message, nullptr);
}

bool PageDialogs::confirm(QWidget *parent, const QString &host, const QString &message)
{
    return !blocked && show(parent, Kind::Confirm, host, message, nullptr);
}

bool PageDialogs::askLeave(QWidget *parent, int inputDelay)
{
    countShown();
    // the engine asks through confirm, in the page's words: we ask in ours, so that the page
    // cannot say what the buttons mean
    return askQuestion(parent, QStringLiteral("Leave this page?"), QStringLiteral("Changes you made may not be saved."),
                       QStringLiteral("Leave"), QStringLiteral("Stay"), inputDelay);
}

bool PageDialogs::prompt(QWidget *parent, const QString &host, const QString &message, const QString &defaultValue,
                         QString *result)
{
    QString input = defaultValue;
    if (blocked || !show(parent, Kind::Prompt, host, message, &input))
        return false;
    if (result)
        *result = input;
    return true;
}

void PageDialogs::reset()
{
    blocked = false;
    recent.clear();
}

bool PageDialogs::countShown()
{
    // from the third dialog within ten seconds the user may silence the page: a page that shows
    // one dialog after another cannot lock the user in
    const qint64 now = clock.elapsed();
    recent.erase(std::remove_if(recent.begin(), recent.end(), [now](qint64 shown) { return now - shown >= 10000; }),
                 recent.end());
    recent.append(now);
    return recent.size() >= 3;
}

bool PageDialogs::show(QWidget *parent, Kind kind, const QString &host, const QString &message, QString *input)
{
    const bool offerSilence = countShown();

    static const char *const titles[] = {"JavaScript Alert - %1", "JavaScript Confirm - %1", "JavaScript Prompt - %1"};
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(titles[int(kind)]).arg(host));
    // however the page's text wraps, the dialog and its buttons stay on the screen
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setMaximumSize(screen->availableGeometry().size());
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QLabel(shownPageText(message), &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    QLineEdit *field = nullptr;
    if (kind == Kind::Prompt) {
        field = new QLineEdit(boundedPageText(*input), &dialog);
        layout->addWidget(field);
    }
    QCheckBox *silence = nullptr;
    if (offerSilence) {
        silence = new QCheckBox(QStringLiteral("Don't let this page show more dialogs"), &dialog);
        layout->addWidget(silence);
    }
    auto *buttons = new QDialogButtonBox(kind == Kind::Alert ? QDialogButtonBox::Ok
                                                             : QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (silence && silence->isChecked())
        blocked = true;
    if (field && accepted)
        *input = field->text();
    return accepted;
}
