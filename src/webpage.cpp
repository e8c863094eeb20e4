// The window's web page: new-window links load in the one window, other programs start only when
// the user says so, and a page acts on the clipboard, dialogs and the window only within bounds.
#include "webpage.h"

#include "pagenetworkaccess.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWebFrame>
#include <QWebSecurityOrigin>
#include <QWebSettings>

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

// The host a page's dialog names: that of the frame that opened it, not of the page around it;
// a page with no host, such as a local file, is named by its scheme.
static QString dialogHost(const QWebFrame *frame)
{
    const QString host = frame->securityOrigin().host();
    const QString scheme = frame->url().scheme();
    return !host.isEmpty() || scheme.isEmpty() ? host : scheme + QLatin1Char(':');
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

static bool jumpsToEnd(int key)
{
    return key == Qt::Key_Home || key == Qt::Key_End;
}

WebPage::WebPage(QObject *parent)
    : QWebPage(parent)
{
    setNetworkAccessManager(access = new PageNetworkAccess(this));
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
    // before the view's own connections: the window asks addressIsVisit when the view tells it
    connect(mainFrame(), &QWebFrame::provisionalLoad, this, &WebPage::mainFrameLoads);
    connect(mainFrame(), &QWebFrame::urlChanged, this, &WebPage::mainFrameMoved);
    // a load that never reached its page leaves no new page for the next move to pass for
    connect(mainFrame(), &QWebFrame::loadFinished, this, [this] { newDocument = false; });
}

WebPage::~WebPage()
{
    // the engine ends the main frame's load as the page goes, when nothing of ours is left to hear it
    mainFrame()->disconnect(this);
}

WebPage::ModalScope::ModalScope(WebPage *page)
    : page(page)
    , input(page->handlingUserInput)
    , windowsLoad(page->windowsLoad)
    , clipboard(page->settings()->testAttribute(QWebSettings::JavascriptCanAccessClipboard))
{
    page->handlingUserInput = false;
    page->windowsLoad = false;
    page->settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
}

WebPage::ModalScope::~ModalScope()
{
    if (!page)
        return;
    page->handlingUserInput = input;
    page->windowsLoad = windowsLoad;
    page->settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, clipboard);
}

bool WebPage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        // a new action of the user's, which may bring up one question and store one move of its own
        askedThisAction = false;
        movedThisAction = false;
        // a page may keep the focus in one frame while the user clicks another: the click counts
        // where the pointer is
        inputFrame = event->type() == QEvent::KeyPress
            ? currentFrame()
            : mainFrame()->hitTestContent(static_cast<QMouseEvent *>(event)->pos()).frame();
        Q_FALLTHROUGH();
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease: {
        const QScopedValueRollback<bool> input(handlingUserInput, true);
        settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, true);
        // Home and End reach their end at once: the animator's pace takes seconds on a long page.
        // The page still hears the key, and a text field still moves its caret
        const bool jump = event->type() == QEvent::KeyPress && jumpsToEnd(static_cast<QKeyEvent *>(event)->key());
        if (jump)
            settings()->setAttribute(QWebSettings::ScrollAnimatorEnabled, false);
        const bool handled = QWebPage::event(event);
        if (jump)
            settings()->resetAttribute(QWebSettings::ScrollAnimatorEnabled);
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
        movedThisAction = false;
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
    movedThisAction = false;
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
    // one window: what would open in a new one opens here, and only for the user's own click or
    // key press; a page's timer or a frame's script opens nothing
    return handlingUserInput ? this : nullptr;
}

bool WebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    // a link that asks for a new window names no frame: it comes from where the user clicked
    const bool main = (frame ? frame : inputFrame.data()) == mainFrame();
    switch (elsewhere(url, type == NavigationTypeLinkClicked && handlingUserInput, main, askedThisAction, windowsLoad)) {
    case Elsewhere::Drop:
        return false;
    case Elsewhere::Ask: {
        askedThisAction = true;
        const ModalScope modal(this);
        if (askOtherProgram(view(), url))
            QDesktopServices::openUrl(url);
        return false;
    }
    case Elsewhere::Load:
        break;
    }
    if (main) {
        // the leave-page question, if the page has one, comes right after this, still under the
        // page's own silence; only a new page the user loads may show dialogs again
        usersNavigation = windowsLoad || handlingUserInput;
        leaving = true;
        QTimer::singleShot(0, this, [this] { leaving = false; });
        access->mainFrameAccepted(url, windowsLoad || handlingUserInput);
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

void WebPage::userNavigates()
{
    dialogs.reset();
    access->userNavigates();
}

void WebPage::mainFrameLoads()
{
    newDocument = true;
    // a move within the page loads nothing: neither a script's nor the user's lifts the silence
    if (usersNavigation)
        userNavigates();
    usersNavigation = false;
}

void WebPage::mainFrameMoved()
{
    // a timer's moves within the page would flood the history, one click's loop of them too
    addressVisit = newDocument || ((handlingUserInput || windowsLoad) && !movedThisAction);
    if (!newDocument)
        movedThisAction = true;
    newDocument = false;
}

void WebPage::javaScriptAlert(QWebFrame *frame, const QString &msg)
{
    const ModalScope modal(this);
    dialogs.alert(view(), dialogHost(frame ? frame : mainFrame()), msg);
}

bool WebPage::javaScriptConfirm(QWebFrame *frame, const QString &msg)
{
    const ModalScope modal(this);
    return dialogs.confirm(view(), dialogHost(frame ? frame : mainFrame()), msg, leaving);
}

bool WebPage::javaScriptPrompt(QWebFrame *frame, const QString &msg, const QString &defaultValue, QString *result)
{
    const ModalScope modal(this);
    return dialogs.prompt(view(), dialogHost(frame ? frame : mainFrame()), msg, defaultValue, result);
}

// WebKit's code for a load that ended because its response went elsewhere (unsupported content)
static const int frameLoadInterruptedByPolicyChange = 102;

// What the proxy did wrong, in the user's words; empty when the failure was not the proxy's.
// Through a proxy the browser connects to nobody else: a refused or unknown host is the proxy.
static QString proxyFailure(int error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("refused the connection");
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("closed the connection");
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("could not be found");
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("did not answer in time");
    default:
        return QString();
    }
}

bool WebPage::extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output)
{
    // the file went to the window's unsupported-content log; an error page in its place would
    // replace the page the user is on, move the address field and count as a visit
    if (extension == ErrorPageExtension) {
        const auto *error = static_cast<const ErrorPageExtensionOption *>(option);
        if (error->domain == WebKit && error->error == frameLoadInterruptedByPolicyChange)
            return false;
        // the engine's page would blame the site: say it was the proxy, and which one
        const QNetworkProxy proxy = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(error->url)).value(0);
        const bool proxied = proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy;
        const QString failure = error->domain == QtNetwork && proxied ? proxyFailure(error->error) : QString();
        if (!failure.isEmpty() && output) {
            const QString where = proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
            auto *page = static_cast<ErrorPageExtensionReturn *>(output);
            page->baseUrl = error->url;
            page->contentType = QStringLiteral("text/html");
            page->encoding = QStringLiteral("utf-8");
            page->content = QStringLiteral("<html><head><title>The proxy cannot be reached</title></head><body>"
                                           "<h1>The proxy cannot be reached</h1><p>The proxy %1 %2, so %3 could not be loaded."
                                           " Is the proxy running, and are http_proxy and https_proxy set right?</p></body></html>")
                                .arg(where.toHtmlEscaped(), failure, error->url.toString(QUrl::RemovePassword).toHtmlEscaped())
                                .toUtf8();
            return true;
        }
    }
    return QWebPage::extension(extension, option, output);
}
