// The address strip and the keyboard: select-all on click, show and hide by pointer and keys, Escape.
#include "mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWebView>
#include <QtTest>

class tst_AddressStrip : public QObject, protected WindowFixture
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
    void pageMenuAtPointer();

private:
    QWidget *strip() { return window->findChild<QWidget *>("widgetAddressBar"); }
    QAction *pin() { return window->findChild<QAction *>("actionAddress_Bar"); }
};

void tst_AddressStrip::initTestCase()
{
    routeProxyTo(refusedPort());
}

void tst_AddressStrip::init()
{
    QVERIFY(openWindow(testSetup(), true));
}

void tst_AddressStrip::cleanup()
{
    closeWindow();
}

void tst_AddressStrip::releaseOnAddressField_data()
{
    QTest::addColumn<QString>("field");   // the window's own, or another line edit of that name
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("selected");
    //                                          field           selection consumed selected
    QTest::newRow("nothing selected")       << "addressBar"  << 0 << true  << "http://example.com/";
    QTest::newRow("part selected")          << "addressBar"  << 4 << false << "http";
    QTest::newRow("other field, same name") << "ADDRESSbar"  << 0 << true  << "http://example.com/";
    QTest::newRow("other field, own name")  << "searchField" << 0 << false << "";
}

void tst_AddressStrip::releaseOnAddressField()
{
    QFETCH(QString, field);
    QFETCH(int, selectionLength);
    QFETCH(bool, consumed);
    QFETCH(QString, selected);
    QLineEdit other;
    other.setObjectName(field);
    QLineEdit *edit = field == QLatin1String("addressBar") ? address() : &other;
    edit->setText(QStringLiteral("http://example.com/"));
    edit->setSelection(0, selectionLength);
    // the field's own filters run after the application's: they see only what was passed on
    struct Watch : QObject {
        int releases = 0;
        bool eventFilter(QObject *, QEvent *e) override { releases += e->type() == QEvent::MouseButtonRelease; return false; }
    } watch;
    edit->installEventFilter(&watch);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
    QCOMPARE(watch.releases == 0, consumed);
    QCOMPARE(edit->selectedText(), selected);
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
    // pinning the strip again puts the cursor into the address field
    pin()->setChecked(true);
    QVERIFY(address()->hasFocus());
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
    // a page that never answers is still loading when Escape comes
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    routeProxyTo(silent.serverPort());
    QSignalSpy finished(view(), &QWebView::loadFinished);
    view()->setHtml(QString(), QUrl(QStringLiteral("http://me:secret@example.org/shown")));
    QTRY_COMPARE(finished.count(), 1);
    view()->load(QUrl(QStringLiteral("http://example.com/")));
    QTRY_VERIFY(silent.hasPendingConnections());
    pin()->setChecked(pinned);
    strip()->show();
    address()->setFocus();
    QTRY_VERIFY(address()->hasFocus());
    QTest::keyClicks(address(), QStringLiteral("half typed"));
    QTest::keyClick(address(), Qt::Key_Escape);
    QCOMPARE(address()->text(), QStringLiteral("http://me@example.org/shown"));   // the page shown, as the field shows it
    // the update check must not wait on the silent server too
    routeProxyTo(refusedPort());
    QCOMPARE(strip()->isVisible(), visible);
    QVERIFY(view()->hasFocus());
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.last().first().toBool(), false);
}

// a right click on the page opens the menu where the pointer is
void tst_AddressStrip::pageMenuAtPointer()
{
    window->move(40, 30);
    QPoint shownAt;
    // the menu runs its own loop: its first pass finds it up
    QTimer::singleShot(0, [&] {
        QWidget *menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        shownAt = menu->pos();
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(120, 90));
    QApplication::sendEvent(view(), &click);
    QCOMPARE(shownAt, view()->mapToGlobal(QPoint(120, 90)));
    QVERIFY(shownAt != QPoint(120, 90));
}

QTEST_MAIN(tst_AddressStrip)
#include "tst_addressstrip.moc"
