// The update check end to end: the project page served through the system proxy, and the offer.
#include "mainwindow.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QWebView>
#include <QtTest>

// a window that checks this long after its start: one row on the browser's own delay, the rest soon
static const int soon = 200;
static WindowSetup checkingSetup(int delay = soon)
{
    WindowSetup setup = testSetup();
    setup.updateCheckDelay = delay;
    return setup;
}

class tst_UpdateCheck : public QObject, protected WindowFixture
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl &url) { opened << url; }   // stands in for the desktop's browser

private slots:
    void initTestCase();
    void cleanup();
    void offer_data();
    void offer();
    void closedWhileFetching();
    void projectPageNeverAnswers();

private:
    QByteArray page;
    MainWindow *closeDuringFetch = nullptr;
    QElapsedTimer sinceStart;
    qint64 askedAfter = -1;
    LocalServer server{[this](const SeenRequest &) {
        if (askedAfter < 0)
            askedAfter = sinceStart.elapsed();
        if (closeDuringFetch)
            closeDuringFetch->close();
        return LocalServer::response(page);
    }};
    QList<QUrl> opened;
};

void tst_UpdateCheck::initTestCase()
{
    routeProxyTo(server.serverPort());
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
}

void tst_UpdateCheck::cleanup()
{
    closeWindow();
    server.requests.clear();
    opened.clear();
    closeDuringFetch = nullptr;
    askedAfter = -1;
}

void tst_UpdateCheck::offer_data()
{
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<QString>("answer");       // empty: no offer expected
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("delay");            // the window's
    QTest::addColumn<int>("asked");            // ms after start, about
    QTest::newRow("3.1, later")     << QByteArray("<p>version 3.1</p>")   << "Later"    << "3.1" << WindowSetup().updateCheckDelay << 2000;
    QTest::newRow("4.0, download")  << QByteArray("<p>version 4.0</p>")   << "Download" << "4.0" << soon << soon;
    QTest::newRow("markup is text") << QByteArray("<p>version 3.0.0.&lt;img src=x&gt;.1</p>") << "Later" << "3.0.0.&amp;lt;img src=x&amp;gt;.1" << soon << soon;
    QTest::newRow("3.0")            << QByteArray("<p>version 3.0</p>")   << ""         << "" << soon << soon;
    QTest::newRow("2.9")            << QByteArray("<p>version 2.9</p>")   << ""         << "" << soon << soon;
    QTest::newRow("no marker")      << QByteArray("<p>3.1</p>")           << ""         << "" << soon << soon;
}

void tst_UpdateCheck::offer()
{
    QFETCH(QByteArray, published);
    QFETCH(QString, answer);
    QFETCH(QString, heading);
    QFETCH(int, delay);
    QFETCH(int, asked);
    page = "<html><body><h2>Tesk Browser</h2>" + published + "</body></html>";
    // the offer runs its own modal loop inside the check: it is read and answered from a timer
    QString title, text, defaultButton;
    QStringList buttons;
    bool survivedEscape = false;
    DialogAnswerer answerer([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        title = box->windowTitle();
        text = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        // neither Escape nor the title-bar close dismisses the offer
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        survivedEscape = box->isVisible();
        // an offer where none was due is let go, so that the test fails rather than waits
        for (QAbstractButton *button : box->buttons())
            if (button->text() == (answer.isEmpty() ? QStringLiteral("Later") : answer))
                button->click();
    });
    sinceStart.start();
    QVERIFY(openWindow(checkingSetup(delay)));

    QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), 5000);
    // asked about two seconds after start on the browser's own delay, not at once and not much later
    QVERIFY2(askedAfter >= asked * 3 / 4 && askedAfter <= asked + 2000, qPrintable(QString::number(askedAfter)));
    QCOMPARE(server.requests.first().path, QByteArray("/"));
    QCOMPARE(server.requests.first().headers.value("user-agent"), browserUserAgent);
    if (answer.isEmpty()) {
        QTest::qWait(200);   // bounded: an offer would have come by now
        QVERIFY(title.isEmpty());
        QVERIFY(window->isVisible());
        return;
    }
    QTRY_VERIFY(!title.isEmpty());
    QCOMPARE(title, QStringLiteral("tesk"));
    QCOMPARE(text, QStringLiteral("An update available!<h1>%1</h1>").arg(heading));
    QCOMPARE(buttons, (QStringList{"Download", "Later"}));
    QCOMPARE(defaultButton, QStringLiteral("Download"));
    QVERIFY(survivedEscape);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(window->isVisible(), answer == QLatin1String("Later"));
    QCOMPARE(opened, answer == QLatin1String("Later") ? QList<QUrl>() : QList<QUrl>{QUrl("http://tesk-browser.org/")});
}

void tst_UpdateCheck::closedWhileFetching()
{
    page = "<p>version 9.0</p>";
    QString offered;
    DialogAnswerer answerer([&](QDialog *dialog) { offered = dialog->windowTitle(); dialog->done(1); });
    MainWindow w(checkingSetup());
    closeDuringFetch = &w;   // before the check can start
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), 5000);
    QTest::qWait(200);   // bounded: an offer would have come by now
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(offered, QString());
    QVERIFY(!w.isVisible());
}

// the project page never answers: the window stays usable meanwhile, and closing it ends the run cleanly
void tst_UpdateCheck::projectPageNeverAnswers()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    routeProxyTo(silent.serverPort());
    MainWindow w(testSetup());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // the check starts inside the run, which its window's close then ends
    QMetaObject::invokeMethod(&w, "checkForUpdate", Qt::QueuedConnection);
    auto *view = w.findChild<QWebView *>("webView");
    QList<int> zoomed;
    connect(&silent, &QTcpServer::newConnection, &w, [&] {
        // the zoom keys still work while the check waits
        for (const int key : {Qt::Key_Equal, Qt::Key_Equal, Qt::Key_Minus, Qt::Key_0}) {
            QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
            zoomed << qRound(view->zoomFactor() * 100);
        }
        w.close();
    });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(zoomed, (QList<int>{150, 200, 150, 100}));
    routeProxyTo(server.serverPort());
}

QTEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
