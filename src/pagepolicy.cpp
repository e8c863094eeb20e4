// What a page may do: the rules, each a decision on the facts it is given.
#include "pagepolicy.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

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
                     bool movedThisAction, bool pageLoadStoredThisAction)
{
    // a page that replaces itself on a timer would flood the history, one click's loop of it too
    if (newDocument)
        return movedBy != Actor::Page || !pageLoadStoredThisAction;
    // a timer's moves within the page likewise
    const bool own = movedBy != Actor::Page || (acting == Actor::User && onlyPagesSite);
    return own && !movedThisAction;
}

NavigationVerdict resendVerdict(QWebPage::NavigationType type, bool sendsForm, Actor::Kind acting,
                                bool askedThisAction)
{
    const bool resends = type == QWebPage::NavigationTypeFormResubmitted
        || (type == QWebPage::NavigationTypeBackOrForward && sendsForm);
    if (!resends)
        return NavigationVerdict::Load;
    // an order or a payment goes again only on the user's yes, and a page cannot ask in a loop
    return acting != Actor::Page && !askedThisAction ? NavigationVerdict::Ask : NavigationVerdict::Drop;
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

// a name that starts with ".", as ".ssh" or ".bashrc"; "." and ".." only step through the path
static bool hasHiddenPart(const QString &path)
{
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) {
        return part.startsWith(QLatin1Char('.')) && part != QLatin1String(".") && part != QLatin1String("..");
    });
}

static bool isInside(const QString &path, const QString &folder)
{
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString inner = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.compare(folder, sensitivity) == 0 || path.startsWith(inner, sensitivity);
}

static bool isSystemMade(const QString &path)
{
    return isInside(path, QStringLiteral("/proc")) || isInside(path, QStringLiteral("/sys"))
        || isInside(path, QStringLiteral("/dev"));
}

bool pageMayLoadLocalFile(const QString &path, const QString &realPath, const QString &browserFolder,
                          bool usersOwn)
{
    if (usersOwn)
        return true;
    // both where the page points and where the links lead: a link to ".ssh" is as hidden
    const QString asked = QDir::cleanPath(QDir::fromNativeSeparators(path));
    for (const QString &place : {asked, QDir::fromNativeSeparators(realPath)}) {
        if (hasHiddenPart(place) || isInside(place, QDir::cleanPath(browserFolder)) || isSystemMade(place))
            return false;
    }
    return true;
}

bool isLiveFile(const QString &realPath, qint64 size)
{
    return size == 0 || isSystemMade(QDir::fromNativeSeparators(realPath));
}
