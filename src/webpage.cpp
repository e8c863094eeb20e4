// The window's web page: who acts, kept in one scope, and the page's rules applied: new-window
// links load in the one window, other programs start only when the user says so, and a page acts
// on the clipboard, dialogs and the window only within bounds.
#include "webpage.h"

#include "desktophelper.h"
#include "pagenetworkaccess.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebSecurityOrigin>
#include <QWebSettings>

// The host a page's dialog names: that of the frame that opened it, not of the page around it;
// a page with no host, such as a local file, is named by its scheme.
static QString dialogHost(const QWebFrame *frame)
{
    const QString host = frame->securityOrigin().host();
    const QString scheme = frame->url().scheme();
    return !host.isEmpty() || scheme.isEmpty() ? host : scheme + QLatin1Char(':');
}

// A frame's door to the clipboard: its scripts' copy and cut come here, and go on as the
// user's own copy when the page's rules let them.
class ClipboardGate : public QObject
{
    Q_OBJECT

public:
    ClipboardGate(WebPage *page, QWebFrame *frame)
        : QObject(frame)
        , page(page)
        , frame(frame)
    {
    }

    // -1: not a command of ours, for the engine; otherwise whether it was done
    Q_INVOKABLE int edit(const QString &command)
    {
        const bool copy = command.compare(QLatin1String("copy"), Qt::CaseInsensitive) == 0;
        if (!copy && command.compare(QLatin1String("cut"), Qt::CaseInsensitive) != 0)
            return -1;
        return page && page->scriptCopies(frame, !copy);
    }

private:
    QPointer<WebPage> page;
    QWebFrame *frame;
};

// Set in every frame before its own scripts run, on whatever prototype holds them, so that no
// frame can hand another a working one. window.close() does nothing: the engine's own close
// path leaves the page without its local storage for the rest of the run, and the one window does
// not close for a page anyway. execCommand's copy and cut go through the frame's gate; the
// engine's own clipboard for scripts stays shut, so that a paste, or any command the gate does
// not know, reads nothing whatever a page makes of its prototypes.
static void hardenFrame(WebPage *page, QWebFrame *frame)
{
    QPointer<ClipboardGate> gate;
    QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, frame, [page, frame, gate]() mutable {
        if (!gate)
            gate = new ClipboardGate(page, frame);
        frame->addToJavaScriptWindowObject(QStringLiteral("teskClipboardGate"), gate);
        frame->evaluateJavaScript(QStringLiteral(
            "(function (gate, text) { var ignored = function close() {};"
            " for (var o = window; o; o = Object.getPrototypeOf(o))"
            "  if (Object.prototype.hasOwnProperty.call(o, 'close'))"
            "   Object.defineProperty(o, 'close', {value: ignored, writable: false, configurable: false});"
            " var engine = Document.prototype.execCommand;"
            " var execCommand = function execCommand(command) { var done = gate.edit(text(command));"
            "  return done < 0 ? engine.apply(this, arguments) : done > 0 };"
            " Object.defineProperty(Document.prototype, 'execCommand', {value: execCommand, writable: false, configurable: false});"
            "})(window.teskClipboardGate, String); delete window.teskClipboardGate"));
    });
}

static bool jumpsToEnd(int key)
{
    return key == Qt::Key_Home || key == Qt::Key_End;
}

WebPage::WebPage(QObject *parent, const PageSetup &setup)
    : QWebPage(parent)
    , questionInputDelay(setup.questionInputDelay)
{
    setNetworkAccessManager(access = new PageNetworkAccess(this, setup.browserFolder, setup.questionInputDelay));
    // no script reads the clipboard; what scripts may write goes through each frame's gate
    settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    hardenFrame(this, mainFrame());
    connect(this, &QWebPage::frameCreated, this, [this](QWebFrame *frame) { hardenFrame(this, frame); });
    // no location or notifications to give: the page hears no at once instead of waiting for ever
    connect(this, &QWebPage::featurePermissionRequested, this, [this](QWebFrame *frame, Feature feature) {
        setFeaturePermission(frame, feature, PermissionDeniedByUser);
    });
    // the page says yes to our question through the same signal as its own window.close(), which
    // it cannot reach (see hardenFrame): only the answer right after the question counts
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

WebPage::ActionScope::ActionScope(WebPage *page, Actor::Kind kind, const QUrl &address, QWebFrame *frame,
                                  bool newAction)
    : page(page)
    , before(page->actor)
{
    page->actor = Actor{kind, page->loopLevel(), address, frame};
    if (newAction)
        page->thisAction = ThisAction();
}

WebPage::ActionScope::~ActionScope()
{
    if (page)
        page->actor = before;
}

int WebPage::loopLevel() const
{
    return QThread::currentThread()->loopLevel();
}

Actor::Kind WebPage::actingNow() const
{
    return ::actingNow(actor, loopLevel());
}

bool WebPage::onlyPagesSite() const
{
    if (!actor.frame)
        return false;
    const QWebSecurityOrigin site = mainFrame()->securityOrigin();
    QList<QWebFrame *> frames{mainFrame()};
    for (int i = 0; i < frames.size(); ++i) {
        const QWebSecurityOrigin origin = frames.at(i)->securityOrigin();
        if (origin.scheme() != site.scheme() || origin.host() != site.host() || origin.port() != site.port())
            return false;
        frames += frames.at(i)->childFrames();
    }
    return true;
}

// The link Enter follows: the focused one, as the document holds it; no script of the page's runs
static QUrl focusedLink(QWebFrame *frame, const QKeyEvent *key)
{
    if (!frame || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return QUrl();
    const QWebElement focused = frame->findFirstElement(QStringLiteral(":focus"));
    const QString tag = focused.tagName().toLower();
    if ((tag != QLatin1String("a") && tag != QLatin1String("area")) || !focused.hasAttribute(QStringLiteral("href")))
        return QUrl();
    return frame->baseUrl().resolved(QUrl(focused.attribute(QStringLiteral("href")).trimmed()));
}

bool WebPage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        // a page may keep the focus in one frame while the user clicks another: the click counts
        // where the pointer is, and so does the link
        const QWebHitTestResult hit = mainFrame()->hitTestContent(static_cast<QMouseEvent *>(event)->pos());
        const ActionScope user(this, Actor::User, hit.linkUrl(), hit.frame(),
                               event->type() != QEvent::MouseButtonRelease);
        return QWebPage::event(event);
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const bool press = event->type() == QEvent::KeyPress;
        const ActionScope user(this, Actor::User, press ? focusedLink(currentFrame(), static_cast<QKeyEvent *>(event)) : QUrl(),
                               currentFrame(), press);
        // Home and End reach their end at once: the animator's pace takes seconds on a long page.
        // The page still hears the key, and a text field still moves its caret
        const bool jump = press && jumpsToEnd(static_cast<QKeyEvent *>(event)->key());
        if (jump)
            settings()->setAttribute(QWebSettings::ScrollAnimatorEnabled, false);
        const bool handled = QWebPage::event(event);
        if (jump)
            settings()->resetAttribute(QWebSettings::ScrollAnimatorEnabled);
        return handled;
    }
    default:
        return QWebPage::event(event);
    }
}

void WebPage::triggerAction(WebAction action, bool checked)
{
    QUrl address;
    switch (action) {
    case Back:
        address = history()->backItem().url();
        break;
    case Forward:
        address = history()->forwardItem().url();
        break;
    case Reload:
    case ReloadAndBypassCache:
        address = mainFrame()->url();
        break;
    default:
        QWebPage::triggerAction(action, checked);
        return;
    }
    const ActionScope window(this, Actor::Window, address, mainFrame(), true);
    QWebPage::triggerAction(action, checked);
}

void WebPage::loadForUser(const QNetworkRequest &request, QNetworkAccessManager::Operation operation,
                          const QByteArray &body)
{
    const ActionScope window(this, Actor::Window, request.url(), mainFrame(), true);
    mainFrame()->load(request, operation, body);
}

bool WebPage::mayClose()
{
    const ActionScope window(this, Actor::Window, QUrl(), mainFrame(), true);
    closeAgreed = false;
    const QScopedValueRollback<bool> going(leaving, true);
    triggerAction(RequestClose);
    return closeAgreed;
}

bool WebPage::scriptCopies(QWebFrame *frame, bool cut)
{
    if (!mayWriteClipboard(actingNow(), frame == actor.frame, onlyPagesSite()))
        return false;
    // the editor's own copy of what the page selected, as Ctrl+C would make it
    QWebPage::triggerAction(cut ? Cut : Copy);
    return true;
}

QWebPage *WebPage::createWindow(WebWindowType)
{
    // one window: what would open in a new one opens here
    return mayOpenWindow(actingNow(), !actor.address.isEmpty(), onlyPagesSite()) ? this : nullptr;
}

bool WebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    const Actor::Kind by = navigating(actor, loopLevel(), url);
    // a link that asks for a new window names no frame: it opens in this one
    const bool intoMainFrame = !frame || frame == mainFrame();
    switch (navigationVerdict(url, by, actor.frame == mainFrame(), intoMainFrame, thisAction.asked)) {
    case NavigationVerdict::Drop:
        return false;
    case NavigationVerdict::Ask:
        thisAction.asked = true;
        if (askOtherProgram(view(), url, questionInputDelay))
            openWithDesktop(url);
        return false;
    case NavigationVerdict::Load:
        break;
    }
    // the engine gives a navigation that sends a body, a form's, an Origin header, and no other one
    switch (resendVerdict(type, request.hasRawHeader("Origin"), actingNow(), thisAction.asked)) {
    case NavigationVerdict::Drop:
        return false;
    case NavigationVerdict::Ask:
        thisAction.asked = true;
        // Cancel keeps the page as it is: the engine puts Back and Forward back where they were
        if (!askSendFormAgain(view(), questionInputDelay))
            return false;
        break;
    case NavigationVerdict::Load:
        break;
    }
    if (intoMainFrame) {
        // the engine asks the page whether it may be left right after this, before its load
        // starts; should neither come, the next event is past it
        leaving = leavesDocument(mainFrame()->url(), url, type);
        if (leaving)
            QTimer::singleShot(0, this, [this] { leaving = false; });
        access->mainFrameAccepted(url, by != Actor::Page);
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

void WebPage::mainFrameLoads()
{
    newDocument = true;
    leaving = false;
    documentBy = navigating(actor, loopLevel(), mainFrame()->requestedUrl());
    if (liftsSilence(documentBy)) {
        dialogs.reset();
        access->userNavigates();
    }
}

void WebPage::mainFrameMoved(const QUrl &url)
{
    const int level = loopLevel();
    // a new document was started before it came, a move within the page comes as it is made
    const Actor::Kind by = newDocument ? documentBy : navigating(actor, level, url);
    addressVisit = mayStoreAddress(newDocument, by, ::actingNow(actor, level), onlyPagesSite(), thisAction.moved,
                                   thisAction.pageLoadStored);
    if (newDocument && by == Actor::Page)
        thisAction.pageLoadStored = true;
    if (!newDocument)
        thisAction.moved = true;
    newDocument = false;
}

void WebPage::javaScriptAlert(QWebFrame *frame, const QString &msg)
{
    dialogs.alert(view(), dialogHost(frame ? frame : mainFrame()), msg);
}

bool WebPage::javaScriptConfirm(QWebFrame *frame, const QString &msg)
{
    switch (leaveAnswer(leaving, dialogs.silenced(), thisAction.leaveAsked, thisAction.leaveAnswer)) {
    case LeaveAnswer::PagesConfirm:
        return dialogs.confirm(view(), dialogHost(frame ? frame : mainFrame()), msg);
    case LeaveAnswer::Ask:
        thisAction.leaveAsked = true;
        thisAction.leaveAnswer = dialogs.askLeave(view(), questionInputDelay);
        return thisAction.leaveAnswer;
    case LeaveAnswer::Leave:
        return true;
    case LeaveAnswer::Stay:
        break;
    }
    return false;
}

bool WebPage::javaScriptPrompt(QWebFrame *frame, const QString &msg, const QString &defaultValue, QString *result)
{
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
        // a refused certificate says why, in place of the engine's bare handshake failure
        if (error->domain == QtNetwork && error->error == QNetworkReply::SslHandshakeFailedError) {
            const QString problem = access->certificateFailure(error->url);
            if (!problem.isEmpty()) {
                auto *page = static_cast<ErrorPageExtensionReturn *>(output);
                certificateErrorPage(error->url.host(), problem, page);
                // the address it stands for: Reload tries it again
                page->baseUrl = error->url;
                return true;
            }
        }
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

#include "webpage.moc"
