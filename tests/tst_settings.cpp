// The window state kept in tesk.ini between runs.
#include "mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QSettings>
#include <QWebView>
#include <QtTest>

// its windows are its own: a window of the fixture would start without the file the test wrote
class tst_Settings : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each test function, so every row starts without a window left over from the one
    // before.
    void cleanup() { closeWindow(); }
    void startState_data();
    void startState();
    void geometryRestored();
};

void tst_Settings::initTestCase()
{
    routeProxyTo(refusedPort());
}

void tst_Settings::startState_data()
{
    // A null array writes no file, which is how the "first start" row is expressed.
    QTest::addColumn<QByteArray>("ini");        // null: no file at all
    QTest::addColumn<bool>("strip");
    QTest::addColumn<bool>("form");
    QTest::addColumn<int>("factorPercent");
    QTest::addColumn<int>("zoomWritten");
    QTest::addColumn<bool>("stripWritten");
    //                                    ini                                            strip  form  factor zoom  strip written
    QTest::newRow("first start")       << QByteArray()                                 << true  << false << 100 << 0 << true;
    QTest::newRow("strip off")         << QByteArray("[ui]\naddressbar_visible=false\n") << false << false << 100 << 0 << false;
    QTest::newRow("form on")           << QByteArray("[ui]\ngetpost_visible=true\n")   << true  << true  << 100 << 0 << true;
    // A negative stored zoom is not applied: the view stays at 100% and 0 is written back.
    QTest::newRow("zoom -3")           << QByteArray("[ui]\nzoom=-3\n")                << true  << false << 100 << 0 << true;
    // A stored zoom of 5 shows as 150% and is written back as 5.
    QTest::newRow("zoom 5")            << QByteArray("[ui]\nzoom=5\n")                 << true  << false << 150 << 5 << true;
    QTest::newRow("zoom not a number") << QByteArray("[ui]\nzoom=big\n")               << true  << false << 100 << 0 << true;
    // Stray bytes, a broken group header and unusable geometry and state values must still give
    // the default start state and a written "ui" group.
    QTest::newRow("garbage")           << QByteArray("\x01\xff[ui\nmain_geometry=@ByteArray(\x02zz)\nmain_state=7\n=\n[[[\n")
                                       << true  << false << 100 << 0 << true;
}

void tst_Settings::startState()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, strip);
    QFETCH(bool, form);
    QFETCH(int, factorPercent);
    QFETCH(int, zoomWritten);
    QFETCH(bool, stripWritten);
    // The file is written before the window is built, so the window reads it when it starts.
    if (!ini.isNull()) {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    {
        MainWindow w(testSetup());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 999×651 is expected in every row, even when the file holds geometry data.
        QCOMPARE(w.size(), QSize(999, 651));
        QCOMPARE(w.findChild<QWidget *>("widgetAddressBar")->isVisible(), strip);
        QCOMPARE(w.findChild<QWidget *>("widgetGetPostForm")->isVisible(), form);
        // The zoom factor is compared as a rounded whole percent, so 1.5 counts as 150.
        QCOMPARE(qRound(w.findChild<QWebView *>("webView")->zoomFactor() * 100), factorPercent);
    }
    QSettings written(settingsPath(), QSettings::IniFormat);
    // Exactly one group and five sorted keys may be written; any extra key or group fails the
    // test.
    QCOMPARE(written.childGroups(), QStringList{QStringLiteral("ui")});
    written.beginGroup(QStringLiteral("ui"));
    QStringList keys = written.childKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"addressbar_visible", "getpost_visible", "main_geometry", "main_state", "zoom"}));
    QCOMPARE(written.value(QStringLiteral("zoom")).toInt(), zoomWritten);
    QCOMPARE(written.value(QStringLiteral("addressbar_visible")).toBool(), stripWritten);
    QCOMPARE(written.value(QStringLiteral("getpost_visible")).toBool(), form);
}

void tst_Settings::geometryRestored()
{
    {
        MainWindow w(testSetup());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setGeometry(37, 24, 700, 480);
        // QTRY_COMPARE waits, because the window system may apply a new geometry only later.
        QTRY_COMPARE(w.geometry(), QRect(37, 24, 700, 480));
        // One Zoom In from the default is expected to reopen at 150%.
        w.findChild<QAction *>("actionZoom_In")->trigger();
    }
    dropHistoryConnection();
    MainWindow again(testSetup());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), QRect(37, 24, 700, 480));
    QCOMPARE(qRound(again.findChild<QWebView *>("webView")->zoomFactor() * 100), 150);
}

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
