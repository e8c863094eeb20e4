// The window's web page: new-window links load in the one window, other programs start only when
// the user says so, and a page acts on the clipboard, dialogs and the window only within bounds.
#include "webpage.h"

#include "directoryaccess.h"
#include "identity.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebSettings>
#include <algorithm>

bool webViewLoads(const QUrl &url)
{
    static const QStringList schemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("ftp"),
        QStringLiteral("data"), QStringLiteral("about"), QStringLiteral("qrc"),
        // run or read by the engine itself, never something for another program
        QStringLiteral("javascript"), QStringLiteral("blob")};
    return schemes.contains(url.scheme());
}

Elsewhere elsewhere(const QUrl &url, bool usersClick, bool mainFrame, bool askedThisAction, bool windowsLoad)
{
    // the engine counts a script's link.click() as a clicked link too, and a frame may be anyone's:
    // only the user's own click on the page may ask, and only once per click
    if (!webViewLoads(url))
        return usersClick && mainFrame && !askedThisAction ? Elsewhere::Ask : Elsewhere::Drop;
    // a page may not dress the whole window up as a page of its own making; the user may open one
    if (mainFrame && !windowsLoad && url.scheme() == QLatin1String("data"))
        return Elsewhere::Drop;
    return Elsewhere::Load;
}

// a text a page gives us to show, cut to a length a dialog can hold
static QString boundedPageText(const QString &text)
{
    const int most = 1000;
    return text.size() <= most ? text : text.left(most) + QChar(0x2026);
}

// the question before another program starts: the program's scheme, then the whole address
static QString openElsewhereQuestion(const QUrl &url)
{
    return QStringLiteral("Open this %1: link with another program?\n\n%2")
        .arg(url.scheme(), boundedPageText(url.toString()));
}

// Every frame's window.close() does nothing: the engine's own close path leaves the page without
// its local storage for the rest of the run, and the one window does not close for a page anyway.
// Set before the page's own scripts run, on the window and wherever a prototype holds it, so that
// no frame can hand another a working close.
static void keepWindowOpen(QWebFrame *frame)
{
    QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, frame, [frame] {
        frame->evaluateJavaScript(QStringLiteral(
            "(function () { var ignored = function close() {};"
            " for (var o = window; o; o = Object.getPrototypeOf(o))"
            "  if (Object.prototype.hasOwnProperty.call(o, 'close'))"
            "   Object.defineProperty(o, 'close', {value: ignored, writable: false, configurable: false}); })()"));
    });
}

WebPage::WebPage(QObject *parent)
    : QWebPage(parent)
{
    setNetworkAccessManager(access = new DirectoryAccessManager(this));
    // the clipboard only while the user's own click or key press is handled (see event)
    settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    keepWindowOpen(mainFrame());
    connect(this, &QWebPage::frameCreated, this, &keepWindowOpen);
    // no location or notifications to give: the page hears no at once instead of waiting for ever
    connect(this, &QWebPage::featurePermissionRequested, this, [this](QWebFrame *frame, Feature feature) {
        setFeaturePermission(frame, feature, PermissionDeniedByUser);
    });
    // the page says yes to our question through the same signal as its own window.close(), which
    // it cannot reach (see keepWindowOpen): only the answer right after the question counts
    connect(this, &QWebPage::windowCloseRequested, this, [this] { closeAgreed = true; });
    clock.start();
}

bool WebPage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        // a new action of the user's, which may bring up one question of its own
        askedThisAction = false;
        Q_FALLTHROUGH();
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease: {
        const QScopedValueRollback<bool> input(handlingUserInput, true);
        settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, true);
        const bool handled = QWebPage::event(event);
        settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
        return handled;
    }
    default:
        return QWebPage::event(event);
    }
}

void WebPage::triggerAction(WebAction action, bool checked)
{
    switch (action) {
    case Back:
    case Forward:
    case Reload:
    case ReloadAndBypassCache: {
        const QScopedValueRollback<bool> own(windowsLoad, true);
        QWebPage::triggerAction(action, checked);
        break;
    }
    default:
        QWebPage::triggerAction(action, checked);
    }
}

void WebPage::loadForUser(const QNetworkRequest &request, QNetworkAccessManager::Operation operation,
                          const QByteArray &body)
{
    const QScopedValueRollback<bool> own(windowsLoad, true);
    mainFrame()->load(request, operation, body);
}

bool WebPage::mayClose()
{
    closeAgreed = false;
    const QScopedValueRollback<bool> going(leaving, true);
    triggerAction(RequestClose);
    return closeAgreed;
}

QWebPage *WebPage::createWindow(WebWindowType)
{
    // one window: what would open in a new one opens here
    return this;
}

bool WebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    // a link that asks for a new window names no frame: it comes from where the user is
    const bool main = (frame ? frame : currentFrame()) == mainFrame();
    switch (elsewhere(url, type == NavigationTypeLinkClicked && handlingUserInput, main, askedThisAction, windowsLoad)) {
    case Elsewhere::Drop:
        return false;
    case Elsewhere::Ask: {
        askedThisAction = true;
        QMessageBox box(QMessageBox::Question, APP_ID, openElsewhereQuestion(url), QMessageBox::NoButton, view());
        box.setTextFormat(Qt::PlainText);
        const QAbstractButton *open = box.addButton(QStringLiteral("&Open"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == open)
            QDesktopServices::openUrl(url);
        return false;
    }
    case Elsewhere::Load:
        break;
    }
    if (main) {
        // the leave-page question, if the page has one, comes right after this, still under the
        // page's own silence; another page the user loads may show dialogs again
        if (windowsLoad || handlingUserInput)
            QTimer::singleShot(0, this, &WebPage::userNavigates);
        leaving = true;
        QTimer::singleShot(0, this, [this] { leaving = false; });
        access->mainFrameAccepted(url);
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

void WebPage::userNavigates()
{
    dialogsBlocked = false;
    recentDialogs.clear();
}

void WebPage::javaScriptAlert(QWebFrame *, const QString &msg)
{
    showPageDialog(DialogKind::Alert, msg, nullptr);
}

bool WebPage::javaScriptConfirm(QWebFrame *, const QString &msg)
{
    return showPageDialog(DialogKind::Confirm, msg, nullptr);
}

bool WebPage::javaScriptPrompt(QWebFrame *, const QString &msg, const QString &defaultValue, QString *result)
{
    QString input = defaultValue;
    if (!showPageDialog(DialogKind::Prompt, msg, &input))
        return false;
    if (result)
        *result = input;
    return true;
}

bool WebPage::showPageDialog(DialogKind kind, const QString &message, QString *input)
{
    // a silenced page's dialogs answer at once; a page that asks to be left is left
    if (dialogsBlocked)
        return kind == DialogKind::Confirm && leaving;

    // from the third dialog within ten seconds the user may silence the page: a page that shows
    // one dialog after another cannot lock the user in
    const qint64 now = clock.elapsed();
    recentDialogs.erase(std::remove_if(recentDialogs.begin(), recentDialogs.end(),
                                       [now](qint64 shown) { return now - shown >= 10000; }),
                        recentDialogs.end());
    recentDialogs.append(now);

    static const char *const titles[] = {"JavaScript Alert - %1", "JavaScript Confirm - %1", "JavaScript Prompt - %1"};
    QDialog dialog(view());
    dialog.setWindowTitle(QString::fromLatin1(titles[int(kind)]).arg(mainFrame()->url().host()));
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QLabel(boundedPageText(message), &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    QLineEdit *field = nullptr;
    if (kind == DialogKind::Prompt) {
        field = new QLineEdit(boundedPageText(*input), &dialog);
        layout->addWidget(field);
    }
    QCheckBox *silence = nullptr;
    if (recentDialogs.size() >= 3) {
        silence = new QCheckBox(QStringLiteral("Don't let this page show more dialogs"), &dialog);
        layout->addWidget(silence);
    }
    auto *buttons = new QDialogButtonBox(kind == DialogKind::Alert
                                             ? QDialogButtonBox::Ok
                                             : QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (silence && silence->isChecked())
        dialogsBlocked = true;
    if (field && accepted)
        *input = field->text();
    return accepted;
}

// WebKit's code for a load that ended because its response went elsewhere (unsupported content)
static const int frameLoadInterruptedByPolicyChange = 102;

bool WebPage::extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output)
{
    // the file went to the window's unsupported-content log; an error page in its place would
    // replace the page the user is on, move the address field and count as a visit
    if (extension == ErrorPageExtension) {
        const auto *error = static_cast<const ErrorPageExtensionOption *>(option);
        if (error->domain == WebKit && error->error == frameLoadInterruptedByPolicyChange)
            return false;
    }
    return QWebPage::extension(extension, option, output);
}
