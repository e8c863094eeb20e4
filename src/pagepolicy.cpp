// What a page may do: the rules, each a decision on the facts it is given.
#include "pagepolicy.h"

#include <QStringList>

Actor::Kind actingNow(const Actor &actor, int loopLevelNow)
{
    return actor.loopLevel == loopLevelNow ? actor.kind : Actor::Page;
}

// An address as the engine spells it: the slash a host without a path lacks, every character encoded.
static QByteArray spelled(const QUrl &url)
{
    QUrl spelled = url.adjusted(QUrl::NormalizePathSegments);
    if (spelled.path().isEmpty() && !spelled.host().isEmpty())
        spelled.setPath(QStringLiteral("/"));
    return spelled.toEncoded();
}

Actor::Kind navigating(const Actor &actor, int loopLevelNow, const QUrl &url)
{
    return !actor.address.isEmpty() && spelled(actor.address) == spelled(url) ? actingNow(actor, loopLevelNow)
                                                                                : Actor::Page;
}

bool webViewLoads(const QUrl &url)
{
    static const QStringList schemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("ftp"),
        QStringLiteral("data"), QStringLiteral("about"), QStringLiteral("qrc"),
        // run or read by the engine itself, never something for another program
        QStringLiteral("javascript"), QStringLiteral("blob")};
    return schemes.contains(url.scheme());
}

NavigationVerdict navigationVerdict(const QUrl &url, Actor::Kind by, bool fromMainFrame, bool intoMainFrame,
                                    bool askedThisAction)
{
    // only the user's own link on the page itself may ask, and only once per click or key
    if (!webViewLoads(url))
        return by == Actor::User && fromMainFrame && !askedThisAction ? NavigationVerdict::Ask : NavigationVerdict::Drop;
    // a page may not dress the whole window up as a page of its own making; the user may type one
    if (intoMainFrame && by != Actor::Window && url.scheme() == QLatin1String("data"))
        return NavigationVerdict::Drop;
    return NavigationVerdict::Load;
}

bool mayOpenWindow(Actor::Kind acting, bool pressedLink, bool onlyPagesSite)
{
    // the window's own load runs only the leaving page's scripts
    return acting == Actor::User && (pressedLink || onlyPagesSite);
}

bool mayWriteClipboard(Actor::Kind acting, bool fromActedFrame, bool onlyPagesSite)
{
    // another site's frame gets its blur and focus inside the user's click on the page
    return acting == Actor::User && fromActedFrame && onlyPagesSite;
}

bool mayStoreAddress(bool newDocument, Actor::Kind movedBy, Actor::Kind acting, bool onlyPagesSite,
                     bool movedThisAction)
{
    // a timer's moves within the page would flood the history, one click's loop of them too
    const bool own = movedBy != Actor::Page || (acting == Actor::User && onlyPagesSite);
    return newDocument || (own && !movedThisAction);
}

bool mayAskForLogin(const QUrl &url, const QUrl &pageUrl, bool ownNavigation, bool cancelled)
{
    // a picture, a frame or a script's move of the page must not ask in another site's name
    return !cancelled && (ownNavigation || url.host() == pageUrl.host());
}

bool liftsSilence(Actor::Kind loadedBy)
{
    return loadedBy != Actor::Page;
}

bool leavesDocument(const QUrl &current, const QUrl &target, QWebPage::NavigationType type)
{
    if (type == QWebPage::NavigationTypeReload || type == QWebPage::NavigationTypeFormSubmitted
        || type == QWebPage::NavigationTypeFormResubmitted)
        return true;
    const bool samePage = current.adjusted(QUrl::RemoveFragment) == target.adjusted(QUrl::RemoveFragment);
    // Back and Forward between the page's own moves stay in it too
    return !(samePage && (target.hasFragment() || type == QWebPage::NavigationTypeBackOrForward));
}

LeaveAnswer leaveAnswer(bool leaving, bool silenced, bool askedThisAction, bool answeredLeave)
{
    if (!leaving)
        return LeaveAnswer::PagesConfirm;
    // a silenced page that asks to be left is left
    if (silenced)
        return LeaveAnswer::Leave;
    if (askedThisAction)
        return answeredLeave ? LeaveAnswer::Leave : LeaveAnswer::Stay;
    return LeaveAnswer::Ask;
}
