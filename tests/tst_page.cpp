// What a page may do on its own: other programs, data: pages, the clipboard, its dialogs,
// closing the window, location and notifications.
#include "mainwindow.h"
#include "testsupport.h"
#include "webpage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

class tst_Page : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void elsewhereRule_data();
    void elsewhereRule();
    void pageActs_data();
    void pageActs();
    void dialogLoop();
    void closeAsksPage();

private:
    LocalServer server{[](const SeenRequest &r) {
        static const QHash<QByteArray, QByteArray> pages{
            {"/closes", "<title>closes</title><script>window.close()</script>"},
            {"/storage", "<script>document.title = String(window.localStorage)</script>"},
            {"/geo", "<script>navigator.geolocation.getCurrentPosition(function () { document.title = 'geo ok' },"
                     " function (e) { document.title = 'geo ' + e.code })</script>"},
            {"/notify", "<script>Notification.requestPermission(function (p) { document.title = p })</script>"},
            {"/clip", "<textarea id=t>from page</textarea><button id=copy onclick='copy()'>copy</button><script>"
                      "function copy() { document.getElementById('t').select();"
                      " document.title = 'copied ' + document.execCommand('copy') }; copy()</script>"},
            {"/todata", "<title>todata</title><script>location = 'data:text/html,<title>Bank</title>';"
                        " setTimeout(function () { document.title = 'stayed' }, 300)</script>"},
            {"/unsaved", "<title>unsaved</title><script>onbeforeunload = function () { return 'unsaved' }</script>"},
        };
        return LocalServer::response(pages.value(r.path, "<title>page</title>"));
    }};
    MainWindow *window = nullptr;
    QWebView *view() { return window->findChild<QWebView *>("webView"); }
    void open(const QString &path)
    {
        QMetaObject::invokeMethod(window, "loadRequest", Q_ARG(QString, server.url(path).toString()));
    }
};

void tst_Page::initTestCase()
{
    routeProxyTo(server.serverPort());
}

void tst_Page::init()
{
    removeStateFiles();
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_Page::cleanup()
{
    delete window;
    dropHistoryConnection();
    removeStateFiles();
}

void tst_Page::elsewhereRule_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("usersClick");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("windowsLoad");
    QTest::addColumn<int>("result");
    const int load = int(Elsewhere::Load), ask = int(Elsewhere::Ask), drop = int(Elsewhere::Drop);
    //                                     url                  click  main   asked  window result
    // the window sessions of the link tests cover the other programs; these are the data: cases
    QTest::newRow("magnet link, click") << "magnet:?xt=urn:x" << true  << true  << false << false << ask;
    QTest::newRow("data:, link clicked") << "data:text/html,x" << true << true  << false << false << drop;
    QTest::newRow("data:, user's own")  << "data:text/html,x" << false << true  << false << true  << load;
    QTest::newRow("data:, in a frame")  << "data:text/html,x" << false << false << false << false << load;
}

void tst_Page::elsewhereRule()
{
    QFETCH(QString, url);
    QFETCH(bool, usersClick);
    QFETCH(bool, mainFrame);
    QFETCH(bool, asked);
    QFETCH(bool, windowsLoad);
    QFETCH(int, result);
    QCOMPARE(int(elsewhere(QUrl(url), usersClick, mainFrame, asked, windowsLoad)), result);
}

void tst_Page::pageActs_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("click");   // an element the user clicks once the last page is there
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("clipboard");
    //                                          paths                        click    title               clipboard
    QTest::newRow("window.close, then storage") << QStringList{"/closes", "/storage"} << "" << "[object Storage]" << "before";
    QTest::newRow("location asked")     << QStringList{"/geo"}    << ""      << "geo 1"        << "before";
    QTest::newRow("notifications asked") << QStringList{"/notify"} << ""     << "denied"       << "before";
    QTest::newRow("clipboard on load")  << QStringList{"/clip"}   << ""      << "copied false" << "before";
    QTest::newRow("clipboard on click") << QStringList{"/clip"}   << "#copy" << "copied true"  << "from page";
    QTest::newRow("script to data:")    << QStringList{"/todata"} << ""      << "stayed"       << "before";
}

void tst_Page::pageActs()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, click);
    QFETCH(QString, title);
    QFETCH(QString, clipboard);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    for (const QString &path : paths) {
        open(path);
        QTRY_COMPARE(view()->url(), server.url(path));
    }
    if (!click.isEmpty()) {
        QTRY_VERIFY(view()->title().startsWith(QLatin1String("copied")));
        QTest::mouseClick(view(), Qt::LeftButton, {},
                          view()->page()->mainFrame()->findFirstElement(click).geometry().center());
    }
    QTRY_COMPARE(window->windowTitle(), title);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QVERIFY(window->isVisible());
}

// a page that shows one dialog after another can be silenced from the third on, until the user
// loads another page
void tst_Page::dialogLoop()
{
    open(QStringLiteral("/loop"));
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

    open(QStringLiteral("/next"));
    QTRY_COMPARE(view()->url(), server.url(QStringLiteral("/next")));
    view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("alert('back')"));
    QCOMPARE(offered, (QList<bool>{false, false, true, false}));
}

// closing the window asks a page with unsaved input; staying keeps the window and writes nothing
void tst_Page::closeAsksPage()
{
    open(QStringLiteral("/unsaved"));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("unsaved"));
    bool leave = false;
    int asked = 0;
    DialogAnswerer answerer([&](QDialog *dialog) {
        ++asked;
        leave ? dialog->accept() : dialog->reject();
    });
    window->close();
    QCOMPARE(asked, 1);
    QVERIFY(window->isVisible());
    QVERIFY(!QFile::exists(settingsPath()));
    leave = true;
    window->close();
    QCOMPARE(asked, 2);
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(tst_Page)
#include "tst_page.moc"
