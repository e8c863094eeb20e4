// What a page may do: each rule, one row per situation the engine puts us in.
#include "pagepolicy.h"

#include <QtTest>

class tst_PagePolicy : public QObject
{
    Q_OBJECT

private slots:
    void duringAnEvent_data();
    void duringAnEvent();
    void leaving_data();
    void leaving();
};

void tst_PagePolicy::duringAnEvent_data()
{
    QTest::addColumn<QString>("actor");     // who began the action, and the link pressed or the address loaded
    QTest::addColumn<QString>("url");       // where something goes, from a page on http://a/
    // n: a nested loop runs now; m: the user acted in the page's own frame; i: the whole window goes;
    // s: no frame of another site on the page; f: the script runs in the frame the user acted in;
    // d: this action stored a move within the page already; p: and a new page the page loaded itself;
    // r: the load sends a form again, the engine's Reload of a form's page unless b: Back or Forward onto it
    QTest::addColumn<QString>("facts");
    QTest::addColumn<QString>("allowed");   // the navigation's verdict, then what else may be done; "once": a new page is not stored
    //                                                  actor                 url             facts     allowed
    QTest::newRow("the user's own mail link")        << "user mailto:x@y"     << "mailto:x@y"   << "misf"  << "ask window copy history lifts login";
    QTest::newRow("magnet link, clicked")            << "user magnet:?x"      << "magnet:?x"    << "misf"  << "ask window copy history lifts login";
    QTest::newRow("script click in a key handler")   << "user"                << "mailto:x@y"   << "misf"  << "drop window copy history";
    QTest::newRow("script clicks another link")      << "user http://a/"      << "mailto:x@y"   << "misf"  << "drop window copy history";
    QTest::newRow("target=_top link in a frame")     << "user mailto:x@y"     << "mailto:x@y"   << "isf"   << "drop window copy history lifts login";
    QTest::newRow("frame blur in a click")           << "user"                << "mailto:x@y"   << "mi"    << "drop";
    QTest::newRow("clicked in another site's frame") << "user"                << "http://b/"    << "f"     << "load";
    QTest::newRow("same site, another frame")        << "user"                << "http://a/"    << "ms"    << "load window history login";
    QTest::newRow("new-window link, ads around")     << "user http://a/"      << "http://a/"    << "mif"   << "load window history lifts login";
    QTest::newRow("file chooser open")               << "user mailto:x@y"     << "mailto:x@y"   << "nmisf" << "drop";
    QTest::newRow("page's timer moves")              << "page"                << "http://a/p#s" << "misf"  << "load login";
    QTest::newRow("second move in one click")        << "user http://a/p#m"   << "http://a/p#m" << "misfd" << "load window copy lifts login";
    QTest::newRow("script link.click() on a blank spot") << "user"            << "http://b/"    << "misf"  << "load window copy history";
    QTest::newRow("typed address")                   << "window http://b"     << "http://b/"    << "misf"  << "load history lifts login";
    QTest::newRow("script in the window's load")     << "window http://a/"    << "mailto:x@y"   << "misf"  << "drop";
    QTest::newRow("typed data: address")             << "window data:,x"      << "data:,x"      << "misf"  << "load history lifts login";
    QTest::newRow("clicked data: link")              << "user data:,x"        << "data:,x"      << "misf"  << "drop window copy history lifts login";
    QTest::newRow("script to data: in a frame")      << "page"                << "data:,x"      << "msf"   << "load";
    QTest::newRow("page replaces itself again")      << "page"                << "http://a/?n=2" << "misfp" << "load login once";
    QTest::newRow("link after the page's loop")      << "user http://a/next"  << "http://a/next" << "misfp" << "load window copy history lifts login";
    QTest::newRow("F5 on a form's page")             << "window http://a/"    << "http://a/"    << "misfr" << "load history lifts login resend:ask";
    QTest::newRow("Forward onto a form's page")      << "window http://a/"    << "http://a/"    << "misfbr" << "load history lifts login resend:ask";
    QTest::newRow("page's own history.back()")       << "page"                << "http://a/"    << "misfbr" << "load login resend:drop";
    QTest::newRow("Back onto a plain page")          << "window http://a/"    << "http://a/"    << "misfb" << "load history lifts login";
}

void tst_PagePolicy::duringAnEvent()
{
    QFETCH(QString, actor);
    QFETCH(QString, url);
    QFETCH(QString, facts);
    QFETCH(QString, allowed);
    // the action began at loop depth 1, as the window's own event loop runs
    const Actor began{Actor::Kind(QStringList{"page", "user", "window"}.indexOf(actor.section(' ', 0, 0))), 1,
                      QUrl(actor.section(' ', 1)), {}};
    const int loop = facts.contains('n') ? 2 : 1;
    const Actor::Kind by = navigating(began, loop, QUrl(url)), acting = actingNow(began, loop);
    const bool fromMain = facts.contains('m'), intoMain = facts.contains('i'), site = facts.contains('s');
    const char *const verdicts[] = {"load", "ask", "drop"};
    const auto type = facts.contains('b') ? QWebPage::NavigationTypeBackOrForward
                                          : facts.contains('r') ? QWebPage::NavigationTypeFormResubmitted : QWebPage::NavigationTypeOther;
    const NavigationVerdict resend = resendVerdict(type, facts.contains('r'), acting, false);
    const QStringList got{verdicts[int(navigationVerdict(QUrl(url), by, fromMain, intoMain, false))],
                          mayOpenWindow(acting, !began.address.isEmpty(), site) ? "window" : "",
                          mayWriteClipboard(acting, facts.contains('f'), site) ? "copy" : "",
                          mayStoreAddress(false, by, acting, site, facts.contains('d')) ? "history" : "",
                          liftsSilence(by) ? "lifts" : "",
                          mayAskForLogin(QUrl(url), QUrl("http://a/"), by != Actor::Page, false) ? "login" : "",
                          mayStoreAddress(true, by, Actor::Page, false, true, facts.contains('p')) ? "" : "once",
                          resend == NavigationVerdict::Load ? "" : QStringLiteral("resend:") + verdicts[int(resend)]};
    QCOMPARE(got.join(' ').simplified(), allowed);
    // a second link or form in one action asks nothing, a cancelled login never asks
    QVERIFY(navigationVerdict(QUrl(url), by, fromMain, intoMain, true) != NavigationVerdict::Ask);
    QVERIFY(resendVerdict(type, facts.contains('r'), acting, true) != NavigationVerdict::Ask);
    QVERIFY(!mayAskForLogin(QUrl(url), QUrl("http://a/"), true, true));
}

void tst_PagePolicy::leaving_data()
{
    QTest::addColumn<QString>("to");       // how the main frame goes from http://a/p#x, and where
    QTest::addColumn<QString>("before");   // the page silenced, or how this action's leave question was answered
    QTest::addColumn<QString>("answer");   // to the page's confirm
    //                                         to                     before      answer
    QTest::newRow("hash then confirm")     << "other http://a/p#y"  << ""         << "page's own";
    QTest::newRow("Back within the page")  << "back http://a/p"     << ""         << "page's own";
    QTest::newRow("link to another page")  << "link http://a/q#x"   << ""         << "ask";
    QTest::newRow("reload")                << "reload http://a/p#x" << ""         << "ask";
    QTest::newRow("form to the same page") << "form http://a/p#x"   << ""         << "ask";
    QTest::newRow("silenced page")         << "link http://a/q"     << "silenced" << "leave";
    QTest::newRow("second leave, stayed")  << "link http://a/q"     << "stay"     << "stay";
    QTest::newRow("second leave, left")    << "link http://a/q"     << "leave"    << "leave";
}

void tst_PagePolicy::leaving()
{
    QFETCH(QString, to);
    QFETCH(QString, before);
    QFETCH(QString, answer);
    // in the engine's order of navigation types
    const int type = QStringList{"link", "form", "back", "reload", "resend", "other"}.indexOf(to.section(' ', 0, 0));
    const bool leaves = leavesDocument(QUrl("http://a/p#x"), QUrl(to.section(' ', 1)), QWebPage::NavigationType(type));
    const char *const answers[] = {"page's own", "ask", "leave", "stay"};
    const bool asked = before == QLatin1String("stay") || before == QLatin1String("leave");
    QCOMPARE(QLatin1String(answers[int(leaveAnswer(leaves, before == QLatin1String("silenced"), asked,
                                                    before == QLatin1String("leave")))]),
             answer);
}

QTEST_APPLESS_MAIN(tst_PagePolicy)
#include "tst_pagepolicy.moc"
