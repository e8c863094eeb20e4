// The window's web page: new-window links load in the one window, mail links go to the desktop.
#include "webpage.h"

#include "directoryaccess.h"

#include <QDesktopServices>
#include <QEvent>
#include <QNetworkRequest>
#include <QScopedValueRollback>

bool webViewLoads(const QUrl &url)
{
    static const QStringList schemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("ftp"),
        QStringLiteral("data"), QStringLiteral("about"), QStringLiteral("qrc"),
        // run or read by the engine itself, never something for another program
        QStringLiteral("javascript"), QStringLiteral("blob")};
    return schemes.contains(url.scheme());
}

WebPage::WebPage(QObject *parent)
    : QWebPage(parent)
{
    setNetworkAccessManager(new DirectoryAccessManager(this));
}

bool WebPage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // the engine counts a script's link.click() as a clicked link too: only a link followed
        // while the user's own pointer or key event is handled is the user's click
        const QScopedValueRollback<bool> input(handlingUserInput, true);
        return QWebPage::event(event);
    }
    default:
        return QWebPage::event(event);
    }
}

QWebPage *WebPage::createWindow(WebWindowType)
{
    // one window: what would open in a new one opens here
    return this;
}

bool WebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    // only the user's own click hands an address to another program, never the page by itself
    if (type == NavigationTypeLinkClicked && handlingUserInput && !webViewLoads(request.url())) {
        QDesktopServices::openUrl(request.url());
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
