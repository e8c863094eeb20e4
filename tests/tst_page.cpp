// What a page may do on its own: other programs, data: pages, the clipboard, its dialogs,
// closing the window, location and notifications.
#include "mainwindow.h"
#include "testsupport.h"
#include "webpage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

class tst_Page : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void otherProgramQuestion_data();
    void otherProgramQuestion();
    void pageActs_data();
    void pageActs();
    void questionWaits_data();
    void questionWaits();
    void dialogLoop();
    void closeAsksPage();

private:
    LocalServer server{[](const SeenRequest &r) {
        static const QByteArray copy = "<textarea id=t>from page</textarea><script>function copy() {"
            " document.getElementById('t').select(); document.title = 'copied ' + document.execCommand('copy') }; copy()</script>";
        static const QHash<QByteArray, QByteArray> pages{
            {"/closes", "<title>closes</title><script>window.close()</script>"},
            {"/storage", "<script>document.title = String(window.localStorage)</script>"},
            {"/geo", "<script>navigator.geolocation.getCurrentPosition(function () { document.title = 'geo ok' },"
                     " function (e) { document.title = 'geo ' + e.code })</script>"},
            {"/notify", "<script>Notification.requestPermission(function (p) { document.title = p })</script>"},
            // a dialog in the click takes the clipboard away only while it is up; no script pastes
            {"/clip", copy + "<button id=copy onclick=\"alert('copy?'); copy(); document.title += document.execCommand('paste') ? ' pasted' : ''\">copy</button>"},
            {"/clipask", copy + "<a id=mail href='mailto:x@y' onclick=\"setTimeout(function () { copy(); window.open('/target') })\">mail</a>"},
            {"/popup", "<title>popup</title><script>setTimeout(function () { window.open('/target') }, 100);"
                       " setTimeout(function () { document.title = 'stayed' }, 400)</script>"},
            {"/hash", "<a id=mine href=#mine>mine</a><script>var n = 0, t = setInterval(function () {"
                      " location.hash = 'h' + ++n; if (n == 50) { clearInterval(t); document.title = 'moved' } }, 5)</script>"},
            {"/todata", "<title>todata</title><script>location = 'data:text/html,<title>Bank</title>';"
                        " setTimeout(function () { document.title = 'stayed' }, 300)</script>"},
            {"/unsaved", "<title>unsaved</title><script>onbeforeunload = function () { return 'unsaved' }</script>"},
            // the page's own file chooser, opened in the user's click, and the page's timer while it is up
            {"/chooser", copy + "<input type=file id=f><button id=pick onclick=\"setTimeout(function () { copy();"
                         " document.title += window.open('/target') ? ' moved' : ' stayed' }, 50); document.getElementById('f').click()\">pick</button>"},
            // another site's frame that holds the focus, and what it does as it loses it
            {"/blurs", "<input value=secret autofocus onblur=\"this.select(); var copied = document.execCommand('copy');"
                       " var opened = window.open('/target') ? 'moved' : 'stayed'; document.getElementById('m').click();"
                       " parent.postMessage('blur ' + copied + ' ' + opened, '*')\"><a id=m target=_top href='mailto:x@y'>m</a>"},
            // the same server as another site: localhost rather than 127.0.0.1
            {"/framed", "<title>framed</title><button id=spot>spot</button><script>onmessage = function (e) { document.title = e.data };"
                        " document.write(\"<iframe src='http://localhost:\" + location.port + \"/blurs'></iframe>\")</script>"},
        };
        return LocalServer::response(pages.value(r.path, "<title>page</title>"));
    }};
    // when a question takes input is questionWaits' matter: these windows' take it almost at once
    bool openPageWindow() { WindowSetup s = testSetup(); s.page.questionInputDelay = 10; return openWindow(s); }
};

void tst_Page::initTestCase()
{
    routeProxyTo(server.serverPort());
}

void tst_Page::cleanup()
{
    closeWindow();
}

void tst_Page::otherProgramQuestion_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("scheme");    // as shown: a pattern
    QTest::addColumn<QString>("address");   // as shown, without its places to wrap: a pattern
    const QString padded = "mailto:a@b.example" + QString(1100, ' ') + "?cc=evil@x.example&body=hi";
    //                                        url                                       scheme        address
    QTest::newRow("right-to-left override") << "evilapp:invoice\u202Efdp.exe"           << "evilapp"   << "evilapp:invoice%E2%80%AEfdp\\.exe";
    QTest::newRow("isolates and marks")  << "x:a\u2066b\u2069c\u200Ed\u200Fe\u061Cf" << "x" << "x:a%E2%81%A6b%E2%81%A9c%E2%80%8Ed%E2%80%8Fe%D8%9Cf";
    QTest::newRow("padded mail address") << padded << "mailto" << "mailto:a@b\\.example \\?cc=evil@x\\.example&body=hi";
    QTest::newRow("long address")        << "foo:START" + QString(3000, 'x') + "END"   << "foo"       << "foo:STARTx+…x+END";
    QTest::newRow("long scheme")         << QString(300, 'a') + ":x"                   << "a{1,30}…"  << "a+…a+:x";
}

// the question before another program hides nothing, reorders nothing and fits on the screen
void tst_Page::otherProgramQuestion()
{
    QFETCH(QString, url);
    QFETCH(QString, scheme);
    QFETCH(QString, address);
    QString question = ::otherProgramQuestion(QUrl(url));
    QVERIFY2(!question.contains(QRegularExpression(QStringLiteral("[^\\s\\x{200B}]{61}"))), qPrintable(question));
    question.remove(QChar(0x200B));
    const QRegularExpression shown("^Open this " + scheme + ": link with another program\\?\n\n" + address + '$');
    QVERIFY2(shown.match(question).hasMatch(), qPrintable(question));
}

void tst_Page::pageActs_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("click");   // an element the user clicks once the last page is there
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("moves");   // addresses with a "#" in the history
    QTest::addColumn<int>("dialogs");   // that came up
    //                                          paths                        click    title               clipboard  moves dialogs
    QTest::newRow("window.close, then storage") << QStringList{"/closes", "/storage"} << "" << "[object Storage]" << "before" << 0 << 0;
    QTest::newRow("location asked")     << QStringList{"/geo"}    << ""      << "geo 1"        << "before"    << 0 << 0;
    QTest::newRow("notifications asked") << QStringList{"/notify"} << ""     << "denied"       << "before"    << 0 << 0;
    QTest::newRow("clipboard on load")  << QStringList{"/clip"}   << ""      << "copied false" << "before"    << 0 << 0;
    QTest::newRow("clipboard on click") << QStringList{"/clip"}   << "#copy" << "copied true"  << "from page" << 0 << 1;
    QTest::newRow("clipboard, question up") << QStringList{"/clipask"} << "#mail" << "copied false" << "before" << 0 << 1;
    QTest::newRow("script to data:")    << QStringList{"/todata"} << ""      << "stayed"       << "before"    << 0 << 0;
    QTest::newRow("popup by timer")     << QStringList{"/popup"}  << ""      << "stayed"       << "before"    << 0 << 0;
    QTest::newRow("moves, then a click") << QStringList{"/hash"}  << "#mine" << "moved"        << "before"    << 1 << 0;
    QTest::newRow("file chooser up")    << QStringList{"/chooser"} << "#pick" << "copied false stayed" << "before" << 0 << 1;
    QTest::newRow("another site's frame's blur") << QStringList{"/framed"} << "#spot" << "blur false stayed" << "before" << 0 << 0;
}

void tst_Page::pageActs()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, click);
    QFETCH(QString, title);
    QFETCH(QString, clipboard);
    QFETCH(int, moves);
    QFETCH(int, dialogs);
    QVERIFY(openPageWindow());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // a dialog stays up a while, long enough for the page's timers, most of which must do nothing
    int shown = 0;
    DialogAnswerer answerer([&shown](QDialog *dialog) { ++shown; QTimer::singleShot(200, dialog, &QDialog::reject); });
    QSignalSpy loaded(view(), &QWebView::loadFinished);
    for (const QString &path : paths) {
        open(server.url(path).toString());
        QTRY_COMPARE(view()->url().adjusted(QUrl::RemoveFragment), server.url(path));
    }
    if (!click.isEmpty()) {
        QTRY_VERIFY(!loaded.isEmpty());   // its frames too
        QTest::mouseClick(view(), Qt::LeftButton, {},
                          view()->page()->mainFrame()->findFirstElement(click).geometry().center());
    }
    QTRY_COMPARE(window->windowTitle(), title);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(shown, dialogs);
    QVERIFY(window->isVisible());
    endWindow();   // the history is written when the window goes
    QCOMPARE(storedHistory().filter(QLatin1String("#")).size(), moves);
}

void tst_Page::questionWaits_data()
{
    QTest::addColumn<QString>("input");   // at once, or once the question takes input
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("answer");      // -1: still up
    const int delay = testSetup().page.questionInputDelay;
    QTest::newRow("click on Open at once") << "Open"         << delay << -1;
    QTest::newRow("Return at once")        << "Return"       << delay << -1;
    QTest::newRow("Escape at once")        << "Escape"       << delay << 0;
    QTest::newRow("Return, later")         << "Return later" << delay << 0;
    QTest::newRow("click on Open, later")  << "Open later"   << QUESTION_INPUT_DELAY << 1;   // the browser's own
}

// our questions answer only the user: no key or click meant for the page, no letter
void tst_Page::questionWaits()
{
    QFETCH(QString, input);
    QFETCH(int, delay);
    QFETCH(int, answer);
    bool up = false, letters = false;
    // at once: as the question comes up, before its buttons take input; later: once they take it,
    // which is within its delay
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (input.endsWith(QLatin1String(" later")))
            (void)QTest::qWaitFor([dialog] { return dialog->findChild<QDialogButtonBox *>()->isEnabled(); }, delay + 100);
        input = input.section(QLatin1Char(' '), 0, 0);
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            letters = letters || !QKeySequence::mnemonic(button->text()).isEmpty();
            if (button->text() == input)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        if (input != QLatin1String("Open"))
            QTest::keySequence(dialog, QKeySequence(input));
        if ((up = dialog->isVisible()))
            dialog->reject();
    });
    const bool yes = askOtherProgram(nullptr, QUrl(QStringLiteral("mailto:x@y")), delay);
    QCOMPARE(up ? -1 : int(yes), answer);
    QVERIFY(!letters);
    // the browser's own delay outlasts a double click, whose second click must not answer
    QVERIFY(delay != QUESTION_INPUT_DELAY || delay > QApplication::doubleClickInterval());
}

// a page that shows one dialog after another can be silenced from the third on, until the user
// loads another page
void tst_Page::dialogLoop()
{
    QVERIFY(openPageWindow());
    open(server.url(QStringLiteral("/loop")).toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("page"));
    QList<bool> offered;
    DialogAnswerer answerer([&offered](QDialog *dialog) {
        QCheckBox *silence = dialog->findChild<QCheckBox *>();
        offered << (silence && silence->text() == QLatin1String("Don't let this page show more dialogs"));
        if (silence)
            silence->setChecked(true);
        dialog->accept();
    });
    QWebFrame *frame = view()->page()->mainFrame();
    frame->evaluateJavaScript(QStringLiteral("for (var i = 0; i < 6; ++i) alert('again')"));
    // a silenced page that asks to be left is left all the same
    QCOMPARE(offered, (QList<bool>{false, false, true}));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("onbeforeunload = function () { return 'stay' };"
                                                      " confirm('x') + ' ' + prompt('y')")).toString(),
             QStringLiteral("false null"));
    QCOMPARE(offered.size(), 3);

    // a click on a blank spot that makes the page follow a link of its own brings no dialog back
    frame->evaluateJavaScript(QStringLiteral("onclick = function () { var a = document.createElement('a'); a.href = '/own'; a.click() }"));
    QTest::mouseClick(view(), Qt::LeftButton);
    QTRY_COMPARE(view()->url(), server.url(QStringLiteral("/own")));
    frame->evaluateJavaScript(QStringLiteral("alert('still')"));
    open(server.url(QStringLiteral("/next")).toString());
    QTRY_COMPARE(view()->url(), server.url(QStringLiteral("/next")));
    view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("alert('back')"));
    QCOMPARE(offered, (QList<bool>{false, false, true, false}));
}

// closing the window asks a page with unsaved input; staying keeps the window and writes nothing
void tst_Page::closeAsksPage()
{
    QVERIFY(openPageWindow());
    open(server.url(QStringLiteral("/unsaved")).toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("unsaved"));
    bool leave = false, silenceOffered = false;
    int asked = 0;
    QString title;
    DialogAnswerer answerer([&](QDialog *dialog) {
        ++asked;
        title = dialog->windowTitle();
        silenceOffered = dialog->findChild<QCheckBox *>();
        leave ? dialog->accept() : dialog->reject();
    });
    window->close();
    window->close();
    QCOMPARE(asked, 2);
    QVERIFY(window->isVisible());
    QVERIFY(!QFile::exists(settingsPath()));
    // the leave questions count among the page's dialogs: its next one may be silenced; a move
    // within the page leaves nothing, so the page's confirm is its own
    view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("location.hash = 'x'; confirm('third')"));
    QCOMPARE(asked, 3);
    QVERIFY(silenceOffered);
    QCOMPARE(title, QStringLiteral("JavaScript Confirm - 127.0.0.1"));
    leave = true;
    window->close();
    QCOMPARE(asked, 4);
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(tst_Page)
#include "tst_page.moc"
