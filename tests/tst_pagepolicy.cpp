// What a page may do: each rule, one row per situation the engine puts us in.
#include "pagepolicy.h"

#include <QtTest>

Q_DECLARE_METATYPE(Actor)

class tst_PagePolicy : public QObject
{
    Q_OBJECT

private slots:
    void duringAnEvent_data();
    void duringAnEvent();
    void movesAndLoads_data();
    void movesAndLoads();
    void leaving_data();
    void leaving();
};

// an actor that began at loop depth 1, as the window's own event loop runs
static Actor actor(Actor::Kind kind, const char *address = "")
{
    Actor actor;
    actor.kind = kind;
    actor.loopLevel = 1;
    actor.address = QUrl(QString::fromLatin1(address));
    return actor;
}

void tst_PagePolicy::duringAnEvent_data()
{
    QTest::addColumn<Actor>("actor");
    QTest::addColumn<int>("loopLevel");
    QTest::addColumn<QString>("url");       // where something goes
    QTest::addColumn<bool>("fromMain");     // the user acted in the page's own frame
    QTest::addColumn<bool>("intoMain");     // the whole window goes
    QTest::addColumn<bool>("oneSite");      // no frame of another site on the page
    QTest::addColumn<bool>("actedFrame");   // the script runs in the frame the user acted in
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("clipboard");
    const Actor::Kind user = Actor::User, page = Actor::Page, window = Actor::Window;
    const int load = int(NavigationVerdict::Load), ask = int(NavigationVerdict::Ask), drop = int(NavigationVerdict::Drop);
    const char *mail = "mailto:x@y";
    //                                                actor                    loop  url                 fromMain intoMain oneSite acted  verdict window clipboard
    QTest::newRow("the user's own mail link")      << actor(user, mail)        << 1 << mail              << true  << true  << true  << true  << ask  << true  << true;
    QTest::newRow("magnet link, clicked")          << actor(user, "magnet:?x") << 1 << "magnet:?x"       << true  << true  << true  << true  << ask  << true  << true;
    QTest::newRow("script click in a key handler") << actor(user)              << 1 << mail              << true  << true  << true  << true  << drop << true  << true;
    QTest::newRow("script clicks another link")    << actor(user, "http://a/") << 1 << mail              << true  << true  << true  << true  << drop << true  << true;
    QTest::newRow("a frame's own link")            << actor(user, mail)        << 1 << mail              << false << true  << true  << true  << drop << true  << true;
    QTest::newRow("target=_top from another site") << actor(user)              << 1 << mail              << true  << true  << false << false << drop << false << false;
    QTest::newRow("frame blur in a click")         << actor(user)              << 1 << "http://b/"       << true  << true  << false << false << load << false << false;
    QTest::newRow("clicked in another site's frame") << actor(user)            << 1 << "http://b/"       << false << false << false << true  << load << false << false;
    QTest::newRow("same site, another frame")      << actor(user)              << 1 << "http://a/"       << true  << false << true  << false << load << true  << false;
    QTest::newRow("new-window link, ads around")   << actor(user, "http://a/") << 1 << "http://a/"       << true  << true  << false << true  << load << true  << false;
    QTest::newRow("file chooser open")             << actor(user, mail)        << 2 << mail              << true  << true  << true  << true  << drop << false << false;
    QTest::newRow("question up, link pressed")     << actor(user, "http://a/") << 2 << "http://a/"       << true  << true  << true  << true  << load << false << false;
    QTest::newRow("page's timer")                  << actor(page)              << 1 << mail              << true  << true  << true  << true  << drop << false << false;
    QTest::newRow("script in the window's load")   << actor(window, "http://a/") << 1 << mail            << true  << true  << true  << true  << drop << false << false;
    QTest::newRow("typed data: address")           << actor(window, "data:,x") << 1 << "data:,x"         << true  << true  << true  << true  << load << false << false;
    QTest::newRow("clicked data: link")            << actor(user, "data:,x")   << 1 << "data:,x"         << true  << true  << true  << true  << drop << true  << true;
    QTest::newRow("script to data: in a frame")    << actor(page)              << 1 << "data:,x"         << true  << false << true  << true  << load << false << false;
}

void tst_PagePolicy::duringAnEvent()
{
    QFETCH(Actor, actor);
    QFETCH(int, loopLevel);
    QFETCH(QString, url);
    QFETCH(bool, fromMain);
    QFETCH(bool, intoMain);
    QFETCH(bool, oneSite);
    QFETCH(bool, actedFrame);
    QFETCH(int, verdict);
    QFETCH(bool, window);
    QFETCH(bool, clipboard);
    const Actor::Kind by = navigating(actor, loopLevel, QUrl(url));
    QCOMPARE(int(navigationVerdict(QUrl(url), by, fromMain, intoMain, false)), verdict);
    // a second link in one action asks nothing
    QVERIFY(navigationVerdict(QUrl(url), by, fromMain, intoMain, true) != NavigationVerdict::Ask);
    const Actor::Kind acting = actingNow(actor, loopLevel);
    QCOMPARE(mayOpenWindow(acting, !actor.address.isEmpty(), oneSite), window);
    QCOMPARE(mayWriteClipboard(acting, actedFrame, oneSite), clipboard);
}

void tst_PagePolicy::movesAndLoads_data()
{
    QTest::addColumn<Actor>("actor");
    QTest::addColumn<int>("loopLevel");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("oneSite");
    QTest::addColumn<bool>("moved");    // this action already stored a move within the page
    QTest::addColumn<bool>("stored");   // a move within the page to url goes into the history
    QTest::addColumn<bool>("lifts");    // a load of url lifts the silence and cancelled logins
    QTest::addColumn<bool>("login");    // a load of url may ask for another host's login
    const Actor::Kind user = Actor::User, page = Actor::Page, window = Actor::Window;
    //                                                     actor                          loop  url              oneSite moved  stored lifts  login
    QTest::newRow("the user's own #link")              << actor(user, "http://a/p#m")     << 1 << "http://a/p#m" << true  << false << true  << true  << true;
    QTest::newRow("second move in one click")          << actor(user, "http://a/p#m")     << 1 << "http://a/p#m" << true  << true  << false << true  << true;
    QTest::newRow("script moves in the user's click")  << actor(user)                     << 1 << "http://a/p#s" << true  << false << true  << false << true;
    QTest::newRow("another site's frame, in a click")  << actor(user)                     << 1 << "http://a/p#s" << false << false << false << false << true;
    QTest::newRow("script link.click() on a blank spot") << actor(user)                   << 1 << "http://b/"    << true  << false << true  << false << false;
    QTest::newRow("a dialog up in the click")          << actor(user, "http://b/")        << 2 << "http://b/"    << true  << false << false << false << false;
    QTest::newRow("page's timer")                      << actor(page)                     << 1 << "http://b/"    << true  << false << false << false << false;
    QTest::newRow("typed address")                     << actor(window, "http://b")       << 1 << "http://b/"    << true  << false << true  << true  << true;
    QTest::newRow("script moves in the window's load") << actor(window, "http://b/")      << 1 << "http://c/"    << true  << false << false << false << false;
}

void tst_PagePolicy::movesAndLoads()
{
    QFETCH(Actor, actor);
    QFETCH(int, loopLevel);
    QFETCH(QString, url);
    QFETCH(bool, oneSite);
    QFETCH(bool, moved);
    QFETCH(bool, stored);
    QFETCH(bool, lifts);
    QFETCH(bool, login);
    const Actor::Kind by = navigating(actor, loopLevel, QUrl(url));
    QCOMPARE(mayStoreAddress(false, by, actingNow(actor, loopLevel), oneSite, moved), stored);
    QVERIFY(mayStoreAddress(true, by, Actor::Page, false, true));   // a new page always is
    QCOMPARE(liftsSilence(by), lifts);
    QCOMPARE(mayAskForLogin(QUrl(url), QUrl("http://a/"), by != Actor::Page, false), login);
    QVERIFY(mayAskForLogin(QUrl("http://a/x"), QUrl("http://a/"), false, false));   // the page's own host may
    QVERIFY(!mayAskForLogin(QUrl(url), QUrl("http://a/"), true, true));            // but not once cancelled
}

void tst_PagePolicy::leaving_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("silenced");
    QTest::addColumn<int>("answeredBefore");   // this action's leave question: -1 none, 0 Stay, 1 Leave
    QTest::addColumn<int>("answer");
    const int link = QWebPage::NavigationTypeLinkClicked, other = QWebPage::NavigationTypeOther;
    const int ownConfirm = int(LeaveAnswer::PagesConfirm), ask = int(LeaveAnswer::Ask), leave = int(LeaveAnswer::Leave),
              stay = int(LeaveAnswer::Stay);
    //                                         from            to              type   silenced answered answer
    QTest::newRow("hash then confirm")     << "http://a/p"   << "http://a/p#x" << other << false << -1 << ownConfirm;
    QTest::newRow("#link then confirm")    << "http://a/p#y" << "http://a/p#x" << link  << false << -1 << ownConfirm;
    QTest::newRow("Back within the page")  << "http://a/p#x" << "http://a/p"   << int(QWebPage::NavigationTypeBackOrForward) << false << -1 << ownConfirm;
    QTest::newRow("link to another page")  << "http://a/p"   << "http://a/q"   << link  << false << -1 << ask;
    QTest::newRow("reload")                << "http://a/p#x" << "http://a/p#x" << int(QWebPage::NavigationTypeReload) << false << -1 << ask;
    QTest::newRow("form to the same page") << "http://a/p"   << "http://a/p"   << int(QWebPage::NavigationTypeFormSubmitted) << false << -1 << ask;
    QTest::newRow("silenced page")         << "http://a/p"   << "http://a/q"   << link  << true  << -1 << leave;
    QTest::newRow("second leave, stayed")  << "http://a/p"   << "http://a/q"   << other << false << 0  << stay;
    QTest::newRow("second leave, left")    << "http://a/p"   << "http://a/q"   << other << false << 1  << leave;
}

void tst_PagePolicy::leaving()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, type);
    QFETCH(bool, silenced);
    QFETCH(int, answeredBefore);
    QFETCH(int, answer);
    const bool leaves = leavesDocument(QUrl(from), QUrl(to), QWebPage::NavigationType(type));
    QCOMPARE(int(leaveAnswer(leaves, silenced, answeredBefore >= 0, answeredBefore == 1)), answer);
}

QTEST_APPLESS_MAIN(tst_PagePolicy)
#include "tst_pagepolicy.moc"
