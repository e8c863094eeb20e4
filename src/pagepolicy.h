// What a page may do: every rule on it, as a decision on a few facts about who acts, where and
// for what. The page, its dialogs and its network access ask these and act; none decides itself.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebPage>

class QWebFrame;

// Who acts now. Set while the engine handles one of the user's presses or key presses, or while
// the window starts a load of its own (a typed address, Back, Forward, Reload, the form), and
// the page otherwise.
struct Actor
{
    enum Kind { Page, User, Window };
    Kind kind = Page;
    // the event loop's depth as the action began: a nested loop that runs meanwhile (a dialog,
    // the file chooser, a menu, a question of ours) is the page's time, whatever event it runs in
    int loopLevel = 0;
    // the link the user pressed, or the focused one for Enter; the address the window loads
    QUrl address;
    // where the user pressed or typed
    QPointer<QWebFrame> frame;
};

// Who acts at the event loop's depth `loopLevelNow`.
Actor::Kind actingNow(const Actor &actor, int loopLevelNow);

// Who goes to `url`: the user or the window only where they chose to go. A script's link.click()
// or location is the page's, even inside the user's event: the engine names no source frame.
Actor::Kind navigating(const Actor &actor, int loopLevelNow, const QUrl &url);

// Whether the web view loads this address itself; any other scheme belongs to the desktop.
bool webViewLoads(const QUrl &url);

// What becomes of a navigation: loaded, handed to another program once the user said yes, or dropped.
enum class NavigationVerdict { Load, Ask, Drop };

// `by`: who goes there (see navigating); `fromMainFrame`: the user's link is in the page's own
// frame, not in a frame inside it; `intoMainFrame`: the whole window goes, not a frame in it;
// `askedThisAction`: this click or key press already brought up a question.
NavigationVerdict navigationVerdict(const QUrl &url, Actor::Kind by, bool fromMainFrame, bool intoMainFrame,
                                    bool askedThisAction);

// `onlyPagesSite`: every frame on the page, the one the user acted in among them, is of the
// site of the page itself, so that whichever frame runs a script, it is the user's page's.
// What would open in a new window opens in this one: for the user's own link, or for a script
// of the user's page in the user's event.
bool mayOpenWindow(Actor::Kind acting, bool pressedLink, bool onlyPagesSite);

// A script's copy or cut, from `fromActedFrame`, the frame the user acted in, or another.
// No script ever reads the clipboard: only the user's own paste does.
bool mayWriteClipboard(Actor::Kind acting, bool fromActedFrame, bool onlyPagesSite);

// Whether the main frame's new address goes into the history. A move within the page only as the
// first of the user's click or key press, or of the window's load. A new document that the user or
// the window loads always, with the redirects its server sends (`movedBy`: who started that load);
// one the page loads by itself (a script's location, a refresh) only as the first since the user
// or the window last acted (`pageLoadStoredThisAction`: one is stored already), so that a page
// that replaces itself in a loop adds one row, and a page's one redirect by script is still kept.
bool mayStoreAddress(bool newDocument, Actor::Kind movedBy, Actor::Kind acting, bool onlyPagesSite,
                     bool movedThisAction, bool pageLoadStoredThisAction = false);

// What becomes of a navigation that sends a form again: Reload of a page a form made (the engine's
// FormResubmitted) or Back or Forward onto one (`sendsForm`: the request carries the form again).
// Only the user or the window is asked, once per action; the page's own history.back() sends
// nothing. Any other navigation loads.
NavigationVerdict resendVerdict(QWebPage::NavigationType type, bool sendsForm, Actor::Kind acting,
                                bool askedThisAction);

// A login for `url`: for the user's or the window's own load of the page and the redirects it
// follows (`ownNavigation`), or for the page's own host, unless the user cancelled it.
bool mayAskForLogin(const QUrl &url, const QUrl &pageUrl, bool ownNavigation, bool cancelled);

// A page the user or the window loads may show dialogs again and ask again for a cancelled login.
bool liftsSilence(Actor::Kind loadedBy);

// Whether the main frame going from `current` to `target` leaves its document, the only time the
// engine asks to leave it: a move within the page does not.
bool leavesDocument(const QUrl &current, const QUrl &target, QWebPage::NavigationType type);

// How a confirm is answered: the page's own dialog, or, while the main frame leaves its document,
// our leave question, asked once per action; a page silenced for dialogs lets the user go.
enum class LeaveAnswer { PagesConfirm, Ask, Leave, Stay };
LeaveAnswer leaveAnswer(bool leaving, bool silenced, bool askedThisAction, bool answeredLeave);

// Whether a load of the local file at `path` (as asked for; `realPath`: where its links lead,
// empty when it does not exist) may read it. A page, whatever asks (a picture, a style sheet, a
// script, a frame), gets nothing whose path has a hidden part, nothing from `browserFolder`
// (where the history and the settings live) and nothing the system makes up under /proc, /sys and
// /dev. `usersOwn`: the main frame's own load that the user or the window started, which may
// open any of these, as the user may in any other program.
bool pageMayLoadLocalFile(const QString &path, const QString &realPath, const QString &browserFolder,
                          bool usersOwn);

// A file the system makes up as it is read, which may keep a reader waiting: anything under
// /proc, /sys or /dev, and any file whose size the system gives as 0. It is read at once as far
// as it goes, so that no local file a page points to can hold the window.
bool isLiveFile(const QString &realPath, qint64 size);
