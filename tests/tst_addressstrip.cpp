// The address strip and the keyboard: select-all on click, show and hide by pointer and keys, Escape.
#include "mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QWebView>
#include <QtTest>

class tst_AddressStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void releaseOnAddressField_data();
    void releaseOnAddressField();
    void pointerMoves_data();
    void pointerMoves();
    void keyShowsStrip();
    void escape_data();
    void escape();

private:
    MainWindow *window = nullptr;
    QLineEdit *address() { return window->findChild<QLineEdit *>("addressBar"); }
    QWidget *strip() { return window->findChild<QWidget *>("widgetAddressBar"); }
    QWebView *view() { return window->findChild<QWebView *>("webView"); }
    QAction *pin() { return window->findChild<QAction *>("actionAddress_Bar"); }
};

void tst_AddressStrip::initTestCase()
{
    routeProxyTo(refusedPort());
}

void tst_AddressStrip::init()
{
    removeStateFiles();
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void tst_AddressStrip::cleanup()
{
    delete window;
    dropHistoryConnection();
    removeStateFiles();
}

void tst_AddressStrip::releaseOnAddressField_data()
{
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("selected");
    QTest::newRow("nothing selected") << 0 << true  << "http://example.com/";
    QTest::newRow("part selected")    << 4 << false << "http";
}

void tst_AddressStrip::releaseOnAddressField()
{
    QFETCH(int, selectionLength);
    QFETCH(bool, consumed);
    QFETCH(QString, selected);
    address()->setText(QStringLiteral("http://example.com/"));
    address()->setSelection(0, selectionLength);
    // the field's own filters run after the application's: they see only what was passed on
    struct Watch : QObject {
        int releases = 0;
        bool eventFilter(QObject *, QEvent *e) override { releases += e->type() == QEvent::MouseButtonRelease; return false; }
    } watch;
    address()->installEventFilter(&watch);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(address(), &release);
    QCOMPARE(watch.releases == 0, consumed);
    QCOMPARE(address()->selectedText(), selected);
}

void tst_AddressStrip::pointerMoves_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("visible");
    //                                          y     pinned  focus          visible
    QTest::newRow("y 19")                   << 19 << false << "webView"    << true;
    QTest::newRow("y 20")                   << 20 << false << "webView"    << false;
    QTest::newRow("y 20, pinned")           << 20 << true  << "webView"    << true;
    QTest::newRow("y 20, address focused")  << 20 << false << "addressBar" << true;
    QTest::newRow("y 20, menu button focused") << 20 << false << "pushButtonMainMenu" << true;
    QTest::newRow("y 400")                  << 400 << false << "webView"   << false;
}

void tst_AddressStrip::pointerMoves()
{
    QFETCH(int, y);
    QFETCH(bool, pinned);
    QFETCH(QString, focus);
    QFETCH(bool, visible);
    pin()->setChecked(pinned);
    strip()->setVisible(!visible);
    window->findChild<QWidget *>(focus)->setFocus();
    QTRY_VERIFY(window->findChild<QWidget *>(focus)->hasFocus());
    QMouseEvent move(QEvent::MouseMove, QPointF(30, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &move);
    QCOMPARE(strip()->isVisible(), visible);
}

void tst_AddressStrip::keyShowsStrip()
{
    pin()->setChecked(false);
    QVERIFY(strip()->isHidden());
    QTest::keyClick(view(), Qt::Key_A);
    QVERIFY(strip()->isVisible());
}

void tst_AddressStrip::escape_data()
{
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("visible");
    // judged twice: the second time the focus is already on the page
    QTest::newRow("unpinned") << false << false;
    QTest::newRow("pinned")   << true  << true;
}

void tst_AddressStrip::escape()
{
    QFETCH(bool, pinned);
    QFETCH(bool, visible);
    pin()->setChecked(pinned);
    strip()->show();
    address()->setFocus();
    QTRY_VERIFY(address()->hasFocus());
    QTest::keyClick(address(), Qt::Key_Escape);
    QCOMPARE(strip()->isVisible(), visible);
    QVERIFY(view()->hasFocus());
}

QTEST_MAIN(tst_AddressStrip)
#include "tst_addressstrip.moc"
