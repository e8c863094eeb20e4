// The first command-line argument opens at start, anchor and all; further arguments are ignored.
#include "testsupport.h"

#include <QWebFrame>

static QString pagePath;

class tst_CommandLine : public QObject, WindowFixture
{
    Q_OBJECT

private slots:
    void firstArgumentOpens();
};

void tst_CommandLine::firstArgumentOpens()
{
    routeProxyTo(refusedPort());
    // the browser's own start reads the application's arguments
    WindowSetup setup = testSetup();
    setup.arguments = WindowSetup().arguments;
    QVERIFY(openWindow(setup));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Opened from the command line"));
    QCOMPARE(address()->text(), QUrl::fromLocalFile(pagePath).toString() + "#part");
    // the page opens at its anchor, far below the top
    QTRY_VERIFY(view()->page()->mainFrame()->scrollPosition().y() > 1000);
    closeWindow();
}

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    pagePath = dir.path() + QStringLiteral("/start page.html");
    QFile page(pagePath);
    if (!page.open(QIODevice::WriteOnly))
        return 1;
    page.write("<html><head><title>Opened from the command line</title></head><body>start"
               "<div style='height: 3000px'></div><h2 id='part'>part</h2><div style='height: 3000px'></div>"
               "</body></html>");
    page.close();

    // the window reads the application's arguments; the test's own stay for QtTest.
    // A launcher hands the address over percent-encoded, with an anchor
    QByteArray path = QUrl::fromLocalFile(pagePath).toEncoded() + "#part";
    QByteArray extra = "ignored-second-argument";
    int appArgc = 3;
    char *appArgv[] = {argv[0], path.data(), extra.data(), nullptr};
    QApplication app(appArgc, appArgv);
    tst_CommandLine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commandline.moc"
