// Page zoom: the level arithmetic, its floor at normal size, and Ctrl with the wheel.
#include "mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

// the window's own wheel handler, as the event filter reaches it
struct ZoomProbe : MainWindow
{
    using MainWindow::wheelEvent;
};

// init opens a fresh window before each test and cleanup closes it, so every row starts at normal
// zoom.
class tst_Zoom : public QObject, WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { routeProxyTo(refusedPort()); }
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }
    void steps_data();
    void steps();
    void wheelThroughWindow();
};

static QWheelEvent wheel(int delta, Qt::KeyboardModifiers modifiers)
{
    // Both positions are (10, 10), there is no pixel delta, and the angle delta is vertical only.
    // By Qt's convention 120 is one wheel notch.
    return QWheelEvent(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                       Qt::NoScrollPhase, false);
}

void tst_Zoom::steps_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<qreal>("factor");
    //                                                   operations                            factor
    QTest::newRow("in")                     << QStringList{"in"}                            << 1.5;
    // The rows imply factor = 1 + 0.1 × level: one "in" adds 5 levels (1.5), twice gives 10 (2.0),
    // and "roll 12" gives 2.2.
    QTest::newRow("in twice")               << QStringList{"in", "in"}                      << 2.0;
    QTest::newRow("out at normal")          << QStringList{"out"}                           << 1.0;
    QTest::newRow("out stops at normal")    << QStringList{"out", "in"}                     << 1.5;
    // Three levels minus 5 stops at 0, and the following roll 1 then gives 1.1.
    QTest::newRow("out from level 3")       << QStringList{"roll 3", "out", "roll 1"}       << 1.1;
    QTest::newRow("roll 12")                << QStringList{"roll 12"}                       << 2.2;
    QTest::newRow("no upper limit")         << QStringList{"roll 95", "in"}                 << 11.0;
    QTest::newRow("normal")                 << QStringList{"in", "roll 2", "normal"}        << 1.0;
    QTest::newRow("reset")                  << QStringList{"in", "reset", "roll 1"}         << 1.1;
    QTest::newRow("ctrl wheel 120")         << QStringList{"ctrl 120"}                      << 1.1;
    QTest::newRow("ctrl wheel 240")         << QStringList{"ctrl 240"}                      << 1.2;
    // 119 is less than one notch of 120, so it adds nothing to level 1.
    QTest::newRow("ctrl wheel 119")         << QStringList{"roll 1", "ctrl 119"}            << 1.1;
    QTest::newRow("ctrl wheel -120")        << QStringList{"roll 2", "ctrl -120"}           << 1.1;
    // A turn downward at level 0 stays at 0, and the next notch reaches level 1.
    QTest::newRow("ctrl wheel -120 at 0")   << QStringList{"ctrl -120", "ctrl 120"}         << 1.1;
    QTest::newRow("wheel without ctrl")     << QStringList{"plain 120", "plain 240"}        << 1.0;
    QTest::newRow("ctrl plus")              << QStringList{"key Ctrl++"}                    << 1.5;
    QTest::newRow("ctrl keypad plus")       << QStringList{"key Ctrl+Num++"}                << 1.5;
    // From level 10, keypad minus drops 5 levels, giving 1.5.
    QTest::newRow("ctrl keypad minus")      << QStringList{"in", "in", "key Ctrl+Num+-"}    << 1.5;
    // The level is expected to stay at 2147483647 when "in" is applied at the int maximum;
    // 2147483647 − 2147483600 leaves 47 levels, which is 5.7.
    QTest::newRow("huge level stays big")   << QStringList{"roll 2147483647", "in", "roll -2147483600"} << 5.7;
}

void tst_Zoom::steps()
{
    QFETCH(QStringList, operations);
    QFETCH(qreal, factor);
    for (const QString &operation : operations) {
        // A bare word has no second part; value(1) then gives an empty string, which toInt turns
        // into 0.
        const QStringList parts = operation.split(QLatin1Char(' '));
        const int amount = parts.value(1).toInt();
        if (parts[0] == QLatin1String("in"))
            window->findChild<QAction *>("actionZoom_In")->trigger();
        else if (parts[0] == QLatin1String("out"))
            window->findChild<QAction *>("actionZoom_Out")->trigger();
        else if (parts[0] == QLatin1String("normal"))
            window->findChild<QAction *>("actionZoom_Normal")->trigger();
        else if (parts[0] == QLatin1String("reset"))
            QVERIFY(QMetaObject::invokeMethod(window, "resetZoom"));
        else if (parts[0] == QLatin1String("key")) {   // the keys reach the actions in a window in use
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keySequence(window, QKeySequence(parts[1]));
        } else if (parts[0] == QLatin1String("roll"))
            QVERIFY(QMetaObject::invokeMethod(window, "rollZoom", Q_ARG(int, amount)));
        else {
            // Any other word is a wheel turn, with Ctrl held only for "ctrl". The turn goes
            // straight to the window's handler, with no event filter involved.
            QWheelEvent event = wheel(amount, parts[0] == QLatin1String("ctrl") ? Qt::ControlModifier : Qt::NoModifier);
            (window->*&ZoomProbe::wheelEvent)(&event);
        }
    }
    // Both sides are rounded to hundredths before comparing.
    QCOMPARE(qRound(view()->zoomFactor() * 100), qRound(factor * 100));   // the view keeps a float
}

// the application-wide filter and the window's own handler each take a turn
void tst_Zoom::wheelThroughWindow()
{
    // what is at the top of the view stays in view as the page grows and shrinks
    QTRY_COMPARE(label()->text(), QStringLiteral("Done."));   // the start page has loaded
    QWebView *view = this->view();
    // The spy counts the loadFinished that setHtml leads to.
    QSignalSpy finished(view, &QWebView::loadFinished);
    // Twenty long paragraphs sit on each side of the mark, so the page is far taller than the
    // view.
    const QString text = QStringLiteral("<p>%1</p>").arg(QStringLiteral("words that wrap ").repeated(300)).repeated(20);
    view->setHtml(text + QStringLiteral("<p id='mark'>here</p>") + text);   // lines that wrap anew at each size
    QTRY_COMPARE(finished.count(), 1);
    QWebFrame *frame = view->page()->mainFrame();
    // The visible area is the view's size placed at the scroll position, in page coordinates, and
    // it must contain the mark's whole rectangle.
    const auto markShown = [&] { return QRect(frame->scrollPosition(), view->size()).contains(frame->findFirstElement("#mark").geometry()); };
    // The page is scrolled so the mark starts at the top-left of the view.
    frame->setScrollPosition(frame->findFirstElement("#mark").geometry().topLeft());
    QWheelEvent event = wheel(120, Qt::ControlModifier);
    QApplication::sendEvent(window, &event);
    // One notch gives two levels here, 1.0 to 1.2, because the filter and the handler each add
    // one.
    QCOMPARE(qRound(view->zoomFactor() * 100), 120);
    // the page's and the address field's own filters hand the same turn over once more
    QWheelEvent onPage = wheel(120, Qt::ControlModifier);
    QApplication::sendEvent(view, &onPage);
    // A notch on the page adds two more levels, giving 1.4.
    QCOMPARE(qRound(view->zoomFactor() * 100), 140);
    QWheelEvent onField = wheel(120, Qt::ControlModifier);
    QApplication::sendEvent(address(), &onField);
    // A notch on the address field adds two more, giving 1.6.
    QCOMPARE(qRound(view->zoomFactor() * 100), 160);
    QVERIFY(markShown());
    window->findChild<QAction *>("actionZoom_Normal")->trigger();
    // The mark must still be in view after returning to normal size.
    QVERIFY(markShown());
}

QTEST_MAIN(tst_Zoom)
#include "tst_zoom.moc"
