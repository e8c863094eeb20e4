// Loading pages: the status label, title and address follow-up, back and forward.
#include "findbar.h"
#include "testsupport.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebElement>
#include <QWebFrame>

// The slow site: each request waits until the test lets its page through; the window runs on.
struct HeldSite : QTcpServer
{
    HeldSite()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())   // held once its request is in
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { held.insert(socket); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(serverPort())); }
    bool answer()   // once a request waits: the page, which asks the engine to hang up
    {
        const bool came = QTest::qWaitFor([this] { return !held.isEmpty(); });
        for (QTcpSocket *socket : qExchange(held, {}))
            socket->write(LocalServer::response("<html><head><title>Page slow</title></head></html>"));
        return came;
    }
    QSet<QTcpSocket *> held;
};

static const int labelDelay = 200;   // ms the window's label stays after "Done."

class tst_Navigation : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { closeWindow(); slow.held.clear(); }
    void labelTexts_data();
    void labelTexts();
    void labelTimedHide();
    void typedAddressLoads();
    void backAndForward();
    void failedLoadEndsDone();
    void pageChangesLater();
    void typingOverLoad();
    void formSentAgain();
    void findInPage();
    void findRuledOut_data();
    void findRuledOut();

private:
    LocalServer server{[](const SeenRequest &r) {
        const QByteArray name = r.path.mid(1);
        if (name == "fail")
            return QByteArray();   // hang up without an answer
        if (name == "untitled")
            return LocalServer::response("<html><body>no title</body></html>");
        return LocalServer::response("<html><head><title>Page " + name + "</title></head><body><a href='#end'>" + name + "</a><p id='end'>"
                                     "<button style='position:fixed; top:0; right:0; width:50%; height:50%' onclick=\"document.title='Signed in'\">under the label</button></body></html>");
    }};
    HeldSite slow;
};

void tst_Navigation::initTestCase()
{
    routeProxyTo(server.serverPort());
}

void tst_Navigation::init()
{
    // one test keeps the browser's own delay: the label goes about a second after "Done."
    WindowSetup setup = testSetup();
    setup.labelHideDelay = QTest::currentTestFunction() == QByteArray("typedAddressLoads") ? WindowSetup().labelHideDelay : labelDelay;
    QVERIFY(openWindow(setup));
    // the start page's own finish would take the focus from the address field
    QTRY_COMPARE(label()->text(), QStringLiteral("Done."));
}

void tst_Navigation::labelTexts_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QVariant>("message");   // invalid: the form without argument
    QTest::addColumn<QString>("shown");
    //                                   slot             message                   shown
    QTest::newRow("show, default")   << QByteArray("showLoading") << QVariant()             << "Loading...";
    QTest::newRow("show, null")      << QByteArray("showLoading") << QVariant(QString())    << "Loading...";
    QTest::newRow("show, empty")     << QByteArray("showLoading") << QVariant(QString("")) << "Loading...";
    QTest::newRow("show, message")   << QByteArray("showLoading") << QVariant(QString("Deleting...")) << "Deleting...";
    QTest::newRow("hide, default")   << QByteArray("hideLoading") << QVariant()             << "Done.";
    QTest::newRow("hide, empty")     << QByteArray("hideLoading") << QVariant(QString("")) << "Done.";
    QTest::newRow("hide, message")   << QByteArray("hideLoading") << QVariant(QString(" x ")) << " x ";
}

void tst_Navigation::labelTexts()
{
    QFETCH(QByteArray, slot);
    QFETCH(QVariant, message);
    QFETCH(QString, shown);
    label()->hide();
    if (message.isValid())
        QVERIFY(QMetaObject::invokeMethod(window, slot, Q_ARG(QString, message.toString())));
    else
        QVERIFY(QMetaObject::invokeMethod(window, slot));
    QCOMPARE(label()->text(), shown);
    // only showing shows; hiding a hidden label just changes its text
    QCOMPARE(label()->isVisible(), slot == "showLoading");
}

void tst_Navigation::labelTimedHide()
{
    QSignalSpy finished(view(), &QWebView::loadFinished);
    view()->setHtml(QStringLiteral("<a href='%1' style='display: block; height: 100%'>slow</a>").arg(slow.url().toString()));
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(label()->isHidden());   // that page's own "Done."
    QMetaObject::invokeMethod(window, "showLoading");   // while nothing loads: it goes by itself
    QTRY_VERIFY(label()->isHidden());
    QMetaObject::invokeMethod(window, "showLoading");
    QMetaObject::invokeMethod(window, "hideLoading");
    QVERIFY(label()->isVisible());
    // a show while a hide is pending is hidden all the same when the timer fires
    QMetaObject::invokeMethod(window, "showLoading");
    QCOMPARE(label()->text(), QStringLiteral("Loading..."));
    QVERIFY(label()->isVisible());
    QTRY_VERIFY(label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("Loading..."));
    // a clicked link shows it at once, and the load keeps it until it ends, though a hide is due
    QMetaObject::invokeMethod(window, "hideLoading");
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!slow.held.isEmpty());
    QTest::qWait(2 * labelDelay);   // bounded: the hide that was due has had its time while the site holds its page
    QVERIFY(label()->isVisible());
    QCOMPARE(label()->text(), QStringLiteral("Loading..."));
}

void tst_Navigation::typedAddressLoads()
{
    QSignalSpy finished(view(), &QWebView::loadFinished);
    const QString typed = QStringLiteral("127.0.0.1:%1/one").arg(server.serverPort());
    enter(typed);
    QCOMPARE(label()->text(), QStringLiteral("Loading..."));
    QVERIFY(label()->isVisible());
    QCOMPARE(address()->text(), QStringLiteral("http://") + typed);
    QCOMPARE(address()->selectedText(), address()->text());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page one"));
    QVERIFY(!finished.isEmpty() || finished.wait());
    QCOMPARE(address()->text(), QStringLiteral("http://") + typed);
    QCOMPARE(label()->text(), QStringLiteral("Done."));
    QVERIFY(view()->hasFocus());
    QVERIFY(label()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(label()->isHidden(), 2000);
    QVERIFY(std::any_of(server.requests.cbegin(), server.requests.cend(),
                        [](const SeenRequest &r) { return r.path == "/one"; }));
}

void tst_Navigation::backAndForward()
{
    enter(server.url("/one").toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page one"));
    enter(server.url("/two").toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page two"));

    // the button goes through the action, so whatever listens to the action hears it
    QSignalSpy back(window->findChild<QAction *>("actionBack"), &QAction::triggered);
    QTest::mouseClick(window->findChild<QPushButton *>("pushButtonBack"), Qt::LeftButton);
    QCOMPARE(back.count(), 1);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page one"));
    QTRY_COMPARE(address()->text(), server.url("/one").toString());
    QTest::mouseClick(window->findChild<QPushButton *>("pushButtonBack"), Qt::LeftButton);   // the blank start page is gone
    QTest::qWait(200);   // bounded: a Back to it would have moved by now
    QCOMPARE(view()->url(), server.url("/one"));
    QTest::mouseClick(window->findChild<QPushButton *>("pushButtonForward"), Qt::LeftButton);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page two"));

    // the keyboard reaches the same actions
    QTest::keyClick(view(), Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page one"));
    QTest::keyClick(view(), Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page two"));
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->page()->mainFrame()->findFirstElement("a").geometry().center());
    QTRY_COMPARE(address()->text(), server.url("/two#end").toString());
    QCOMPARE(window->windowTitle(), QStringLiteral("Page two"));   // a move within the page keeps its title
}

void tst_Navigation::failedLoadEndsDone()
{
    QSignalSpy finished(view(), &QWebView::loadFinished);
    enter(server.url("/fail").toString());
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, 10000);
    QCOMPARE(label()->text(), QStringLiteral("Done."));
    QVERIFY(view()->hasFocus());
    QVERIFY(view()->page()->mainFrame()->toPlainText().contains(server.url("/fail").toString()));   // the engine's page says so
    // a proxy that cannot be reached is named as the proxy, with its host and port
    const quint16 refused = refusedPort();
    routeProxyTo(refused);
    view()->load(QUrl(QStringLiteral("http://example.org/")));
    QTRY_VERIFY_WITH_TIMEOUT(view()->page()->mainFrame()->toPlainText().contains(QStringLiteral("proxy 127.0.0.1:%1 refused").arg(refused)), 10000);
    routeProxyTo(server.serverPort());
}

// after loading, the page is reloaded, moves and renames itself: the label and the title follow
void tst_Navigation::pageChangesLater()
{
    QSignalSpy finished(view(), &QWebView::loadFinished);
    enter(server.url("/one").toString());
    QTRY_COMPARE(finished.count(), 1);
    // Reload asks the server again
    const auto asked = [this] { return std::count_if(server.requests.cbegin(), server.requests.cend(), [](const SeenRequest &r) { return r.path == "/one"; }); };
    const auto before = asked();
    window->findChild<QAction *>("actionReload")->trigger();
    QTRY_COMPARE(finished.count(), 2);
    QTest::keyClick(view(), Qt::Key_F5);
    QTRY_COMPARE(finished.count(), 3);
    QTest::keyClick(view(), Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(finished.count(), 4);
    QCOMPARE(asked(), before + 3);
    QTRY_VERIFY(label()->isHidden());   // every "Done." has had its hide
    // the engine renames the page along with every move, so the move is reported alone here
    emit view()->urlChanged(server.url("/moved"));
    QCOMPARE(address()->text(), server.url("/moved").toString());
    QVERIFY(label()->isVisible());
    QCOMPARE(label()->text(), QStringLiteral("Done."));
    QTRY_VERIFY(label()->isHidden());   // nothing loads: it goes by itself
    view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("setTimeout(function () { document.title = 'Renamed' })"));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Renamed"));
    QVERIFY(label()->isHidden());   // a title is no load: a player's running time in it leaves the label alone
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, label()->geometry().center());   // through the label
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Signed in"));

    // a page without a title leaves the window without one
    enter(server.url("/untitled").toString());
    QTRY_COMPARE(address()->text(), server.url("/untitled").toString());
    QTRY_COMPARE(window->windowTitle(), QString());
}

// what the user types while a page loads stays, and so does the focus, until the user leaves the field
void tst_Navigation::typingOverLoad()
{
    QSignalSpy finished(view(), &QWebView::loadFinished);
    enter(slow.url().toString());
    QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
    QTest::keyClicks(address(), "mine");
    QVERIFY(slow.answer());
    QTRY_COMPARE(finished.count(), 1);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page slow"));   // the window takes it on its next turn
    QCOMPARE(address()->text(), QStringLiteral("mine"));
    QVERIFY(address()->hasFocus());
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(5, 5));   // leaving it by a click on the page
    QCOMPARE(address()->text(), slow.url().toString());
    // the find field keeps the focus too; Ctrl+L and F6 go to the address as Alt+D does
    view()->reload();
    QTRY_COMPARE(label()->text(), QStringLiteral("Loading..."));
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(slow.answer());
    QTRY_COMPARE(finished.count(), 2);
    QVERIFY(window->findChild<QWidget *>("findBar")->hasFocus());
    for (const char *key : {"Ctrl+L", "F6"}) {
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keySequence(window, QKeySequence(key));
        QVERIFY2(address()->hasFocus(), key);
    }
    QTest::keySequence(window, QKeySequence("Ctrl+Q"));   // quits as Exit does
    QVERIFY(!window->isVisible());
}

// a page a form made: Reload asks first; Cancel sends nothing and keeps the page, Send Again sends once more
void tst_Navigation::formSentAgain()
{
    const auto posts = [this] { return std::count_if(server.requests.cbegin(), server.requests.cend(), [](const SeenRequest &r) { return r.method == "POST"; }); };
    QString shown, answer = QStringLiteral("Cancel");
    DialogAnswerer answerer([&](QDialog *dialog) {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            shown += button->isDefault() ? dialog->windowTitle() + " " + button->text() : QString();
            if (button->text() == answer)
                button->click();
        }
    });
    address()->setText(server.url("/order").toString());
    window->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("item=1");
    window->findChild<QPushButton *>("pushButtonPost")->click();
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page order"));
    QTest::keyClick(view(), Qt::Key_F5);
    QCOMPARE(shown, QStringLiteral("Send the form again? Cancel"));
    QTest::qWait(200);   // bounded: a form sent all the same would have come by now
    QCOMPARE(posts(), 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Page order"));
    answer = QStringLiteral("Send Again");
    window->activateWindow();   // the question took the window's place
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(view(), Qt::Key_F5);
    QTRY_COMPARE(posts(), 2);
    QCOMPARE(server.requests.last().body, QByteArray("item=1"));
}

// Ctrl+F finds as one types, from the top of what is shown; Enter and Shift+Enter go round; Escape ends it
void tst_Navigation::findInPage()
{
    QSignalSpy finished(view(), &QWebView::loadFinished);
    // the page watches for a search: its own caretRangeFromPoint, and every change of its selection
    view()->setHtml(QStringLiteral("<script>var calls = 0, changes = 0; document.caretRangeFromPoint = function () { ++calls; };"
                                   "document.addEventListener('selectionchange', function () { document.title = calls + ' ' + ++changes; });</script>"
                                   "<div id='h' style='position: fixed; left: -500px'>needle</div><p id='a'>needle</p>"
                                   "<p style='height: 3000px'></p><p id='b'>needle</p><p id='c'>needle</p><p style='height: 3000px'></p>"));
    QTRY_COMPARE(finished.count(), 1);
    QWebFrame *frame = view()->page()->mainFrame();
    // End and Home go all the way at once
    QTest::keyClick(view(), Qt::Key_End);
    QCOMPARE(frame->scrollPosition().y(), frame->scrollBarMaximum(Qt::Vertical));
    QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(frame->scrollPosition().y(), 0);
    frame->setScrollPosition(QPoint(0, 1500));   // the first needle is above what is shown, the next off the page's side
    QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
    auto *field = window->findChild<QLineEdit *>("findBar");
    QVERIFY(field->hasFocus());
    window->findChild<QAction *>("actionAddress_Bar")->setChecked(false);
    const auto selected = [frame] { return frame->evaluateJavaScript("getSelection().anchorNode.parentNode.id").toString(); };
    const auto marks = [this] {   // the page's yellow and orange marks
        const QImage shot = view()->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).blue() < 100;
        return n;
    };
    const auto red = [field] { return field->grab().toImage().pixelColor(3, 3).green() < 100; };
    // keys reach the window first, as a user's do
    const auto type = [this](const char *keys) {
        for (; *keys; ++keys)
            QTest::keyClick(window->windowHandle(), *keys);
    };
    type("needle");
    QTRY_COMPARE(selected(), QStringLiteral("b"));
    QVERIFY(QRect(frame->scrollPosition(), view()->size()).contains(frame->findFirstElement("#b").geometry()));
    QTRY_VERIFY(marks() > 0);
    QVERIFY(window->findChild<QWidget *>("widgetAddressBar")->isHidden());   // typing a search is not for the address
    QVERIFY2(view()->title().startsWith("0 "), qPrintable(view()->title()));   // the page saw the selection, and ran none of its script for us
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(selected(), QStringLiteral("c"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(selected(), QStringLiteral("h"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(selected(), QStringLiteral("c"));
    QVERIFY(!red());
    QTest::keyClicks(field, "x");
    QTRY_VERIFY(red());
    frame->setScrollPosition(QPoint(0, frame->scrollBarMaximum(Qt::Vertical)));   // none below what is shown
    QTest::keyClick(field, Qt::Key_Backspace);
    QTRY_VERIFY(!red());
    QTRY_COMPARE(selected(), QStringLiteral("a"));   // the first from the top that shows
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QVERIFY(field->isHidden());
    QVERIFY(view()->hasFocus());
    QCOMPARE(marks(), 0);
    // another page closes it
    QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->isVisible());
    view()->setHtml(QStringLiteral("<p>other</p>"));
    QTRY_VERIFY(field->isHidden());
}

// a long page's copy of its text rules out only what the engine cannot find, which compares as a collator
void tst_Navigation::findRuledOut_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ruledOut");
    //                               page               typed          ruledOut
    QTest::newRow("absent")       << "Lorem ipsum"    << "END"        << true;
    QTest::newRow("other case")   << "Lorem END"      << "end"        << false;
    QTest::newRow("accented")     << "Caf\u00e9 END" << "cafe"       << false;
    QTest::newRow("sharp s")      << "Stra\u00dfe"   << "strasse"    << false;
    QTest::newRow("typed accent") << "cafe"           << "caf\u00e9" << false;
}

void tst_Navigation::findRuledOut()
{
    QFETCH(QString, page);
    QFETCH(QString, typed);
    QFETCH(bool, ruledOut);
    QCOMPARE(textRulesOut(asciiSearchText(page), typed), ruledOut);
}

QTEST_MAIN(tst_Navigation)
#include "tst_navigation.moc"
