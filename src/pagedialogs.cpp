// The page's own dialogs: alert, confirm and prompt, bounded, and silenced when the user asks.
#include "pagedialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

QString boundedPageText(const QString &text)
{
    const int most = 1000;
    return text.size() <= most ? text : text.left(most) + QChar(0x2026);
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

bool PageDialogs::confirm(QWidget *parent, const QString &host, const QString &message, bool leaving)
{
    // a silenced page that asks to be left is left
    if (blocked)
        return leaving;
    return show(parent, Kind::Confirm, host, message, nullptr);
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

bool PageDialogs::show(QWidget *parent, Kind kind, const QString &host, const QString &message, QString *input)
{
    // from the third dialog within ten seconds the user may silence the page: a page that shows
    // one dialog after another cannot lock the user in
    const qint64 now = clock.elapsed();
    recent.erase(std::remove_if(recent.begin(), recent.end(), [now](qint64 shown) { return now - shown >= 10000; }),
                 recent.end());
    recent.append(now);

    static const char *const titles[] = {"JavaScript Alert - %1", "JavaScript Confirm - %1", "JavaScript Prompt - %1"};
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(titles[int(kind)]).arg(host));
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QLabel(boundedPageText(message), &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    QLineEdit *field = nullptr;
    if (kind == Kind::Prompt) {
        field = new QLineEdit(boundedPageText(*input), &dialog);
        layout->addWidget(field);
    }
    QCheckBox *silence = nullptr;
    if (recent.size() >= 3) {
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
