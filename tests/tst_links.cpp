// Links on a page: those asking for a new window, mail links, a local folder's listing and a pipe.
#include "mainwindow.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class tst_Links : public QObject, protected WindowFixture
{
    Q_OBJECT

public:
    // the desktop's mail program, as far as the browser can tell
    Q_INVOKABLE void openMail(const QUrl &url) { handed << url; }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newWindowLinks_data();
    void newWindowLinks();
    void mailLinks_data();
    void mailLinks();
    void folderEntries_data();
    void folderEntries();
    void folderUpAndDown();
    void folderFromPage();

private:
    LocalServer server{[](const SeenRequest &r) {
        if (r.path == "/target")
            return LocalServer::response("<html><head><title>Target</title></head><body>reached</body></html>");
        if (r.path == "/file.zip" || r.path == "/attached")   // files the view cannot show
            return LocalServer::response("PK", r.path == "/attached" ? "text/html" : "application/zip", "200 OK",
                                         "Content-Disposition: attachment; filename=a.zip\r\n");
        return LocalServer::response(
            "<html><head><title>Links</title></head><body>"
            "<p><a id='blank' target='_blank' href='/target'>new window</a></p>"
            "<p><a id='zip' href='/file.zip'>zip</a> <a id='attached' href='/attached'>attached</a></p>"
            "<p><a id='open' href='#' onclick=\"window.open('/target'); return false\">window.open</a></p>"
            "<p><a id='mail' href='mailto:me@example.com?subject=hi'>mail</a></p>"
            "<p><a id='mailblank' target='_blank' href='mailto:me@example.com?subject=hi'>mail, new window</a></p>"
            "<p><input id='field' onkeydown=\"if (event.keyCode == 72) document.getElementById('mail').click()\"></p>"
            "<p><button id='twenty' onclick=\"for (var i = 0; i < 20; ++i) { var a = document.createElement('a');"
            " a.href = 'foo:' + i; a.click() }\">twenty</button></p>"
            "<iframe id='frame' srcdoc=\"<a href='mailto:me@example.com' style='display: block; height: 100px'>in a frame</a>\">"
            "</iframe>"
            "</body></html>");
    }};
    QTemporaryDir folder;
    QString root;   // the folder's real path, as its listing names it
    QList<QUrl> handed;

    QWebElement link(const QString &text);
    void click(const QWebElement &element)
    {
        QTest::mouseClick(view(), Qt::LeftButton, {}, element.geometry().center());
    }
};

static const QStringList fileNames{
    QStringLiteral("a space.html"),
    QStringLiteral("x#y.html"),
    QStringLiteral("<i>x<i> &amp;.html"),
    QString::fromUtf8("gr\xc3\xbc\xc3\x9f" "e \xce\xa9.html"),
    QStringLiteral("100%41.html"),
    QStringLiteral("what?.html"),
    QStringLiteral("say \"hi\" 'x'.html"),
};

void tst_Links::initTestCase()
{
    routeProxyTo(server.serverPort());
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openMail");
    QDesktopServices::setUrlHandler(QStringLiteral("foo"), this, "openMail");
    QVERIFY(folder.isValid());
    root = QFileInfo(folder.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    // "ü" in UTF-8, in Latin-1, and in bytes that pass for UTF-8 but whose markup names Latin-1
    const char *const heads[] = {"<title>file %1 \xc3\xbc", "<title>file %1 \xfc", "<meta charset=latin1><title>file %1 \xc3\xbc"};
    for (int i = 0; i < fileNames.size(); ++i) {
        QFile file(root + QLatin1Char('/') + fileNames[i]);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head>" + QByteArray(heads[i % 3]).replace("%1", QByteArray::number(i)) + "</title></head></html>");
    }
    // a folder whose listing the engine reads in pieces
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub/many files")));
    for (int i = 0; i < 300; ++i)
        QVERIFY(QFile(root + QStringLiteral("/sub/many files/entry %1.txt").arg(i)).open(QIODevice::WriteOnly));
#ifdef Q_OS_UNIX
    QCOMPARE(mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);
#endif
}

void tst_Links::init()
{
    handed.clear();
    WindowSetup setup = testSetup();
    setup.page.questionInputDelay = 20;   // which input the questions take is tst_page's
    QVERIFY(openWindow(setup));
}

void tst_Links::cleanup()
{
    closeWindow();
}

QWebElement tst_Links::link(const QString &text)
{
    for (const QWebElement &a : view()->page()->mainFrame()->findAllElements(QStringLiteral("a")))
        if (a.toPlainText() == text)
            return a;
    return QWebElement();
}

void tst_Links::newWindowLinks_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("shown");   // the page the window shows after the click
    QTest::newRow("target _blank") << "#blank"    << "Target";
    QTest::newRow("window.open")   << "#open"     << "Target";
    QTest::newRow("zip file")      << "#zip"      << "Links";   // the page stays, and so does its address
    QTest::newRow("attachment")    << "#attached" << "Links";
    QTest::newRow("typed zip")     << "/file.zip" << "Links";
}

// the one window shows what would have opened in another, as any other visit
void tst_Links::newWindowLinks()
{
    QFETCH(QString, id);
    QFETCH(QString, shown);
    open(server.url("/links").toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Links"));
    QSignalSpy finished(view(), &QWebView::loadFinished);
    if (id.startsWith(QLatin1Char('/')))
        open(server.url(id).toString());
    else
        click(view()->page()->mainFrame()->findFirstElement(id));
    QTRY_VERIFY(finished.count() > 0);
    QTRY_COMPARE(window->windowTitle(), shown);
    const QString path = shown == QLatin1String("Links") ? QStringLiteral("/links") : QStringLiteral("/target");
    QTRY_COMPARE(address()->text(), server.url(path).toString());

    endWindow();   // the history is written when the window goes
    const QStringList stored = storedHistory();
    QVERIFY2(stored.contains(QStringLiteral("127.0.0.1:%1%2").arg(server.serverPort()).arg(path)), qPrintable(stored.join(' ')));
}

void tst_Links::mailLinks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");   // the key or button the user answers each question with
    QTest::addColumn<int>("asked");        // how many questions came up
    QTest::addColumn<QString>("handed");   // what reaches the desktop, if anything
    const QString mail = QStringLiteral("mailto:me@example.com?subject=hi");
    //                                       how                                          answer    asked  handed
    QTest::newRow("clicked, Open")        << "click #mail"                             << "Open"   << 1 << mail;
    QTest::newRow("clicked, Return")      << "click #mail"                             << "Return" << 1 << "";
    QTest::newRow("clicked twice, Escape") << "click #mail #mail"                      << "Escape" << 2 << "";
    QTest::newRow("clicked, new window")  << "click #mailblank"                        << "Open"   << 1 << mail;
    QTest::newRow("Enter on the link")    << "type #mail \r"                           << "Open"   << 1 << mail;
    QTest::newRow("typed into a field")   << "type #field hello world"                 << "Open"   << 0 << "";
    QTest::newRow("twenty on a double click") << "double #twenty"                      << "Open"   << 0 << "";
    QTest::newRow("a frame's link")       << "click #frame"                            << ""       << 0 << "";
    QTest::newRow("script clicks it")     << "document.getElementById('mail').click()" << ""       << 0 << "";
    QTest::newRow("script sets location") << "location = 'mailto:me@example.com'"      << ""       << 0 << "";
}

// another program starts only for the user's own click on the page, once the user said yes;
// one question per click, and the page stays
void tst_Links::mailLinks()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(int, asked);
    QFETCH(QString, handed);
    open(server.url("/links").toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Links"));
    QStringList questions;
    DialogAnswerer answerer([&](QDialog *dialog) {
        questions << dialog->findChild<QLabel *>()->text();
        if (answer == QLatin1String("Open"))
            dialog->findChild<QPushButton *>(QStringLiteral("accept"))->click();
        else
            QTest::keyClick(dialog, answer == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
    });
    QWebFrame *frame = view()->page()->mainFrame();
    if (how.startsWith(QLatin1String("click "))) {
        // two clicks, not one double click: each click's question is answered before it returns
        for (const QString &selector : how.mid(6).split(QLatin1Char(' ')))
            click(frame->findFirstElement(selector));
    } else if (how.startsWith(QLatin1String("double "))) {
        // as a real double click comes: its second press is the double click itself
        for (const auto action : {QTest::MouseClick, QTest::MouseDClick, QTest::MouseRelease})
            QTest::mouseEvent(action, view(), Qt::LeftButton, {}, frame->findFirstElement(how.mid(7)).geometry().center());
    } else if (how.startsWith(QLatin1String("type "))) {
        frame->findFirstElement(how.section(QLatin1Char(' '), 1, 1)).setFocus();
        QTest::keyClicks(view(), how.section(QLatin1Char(' '), 2));
    } else {
        frame->evaluateJavaScript(how);
    }
    // a question comes at once or from the page's next event, never later: a short while shows
    // that no other comes
    QTest::qWait(100);
    QCOMPARE(this->handed, handed.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(handed)});
    const QUrl link(handed.isEmpty() ? QStringLiteral("mailto:me@example.com?subject=hi") : handed);
    QCOMPARE(questions, QStringList(QVector<QString>(asked, QStringLiteral("Open this %1: link with another program?\n\n%2")
                                                                .arg(link.scheme(), link.toString())).toList()));
    QCOMPARE(window->windowTitle(), QStringLiteral("Links"));
    QCOMPARE(address()->text(), server.url("/links").toString());
}

void tst_Links::folderEntries_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < fileNames.size(); ++i)
        QTest::newRow(qPrintable(fileNames[i])) << i;
}

// a typed folder lists its files by their own names, and each opens when clicked, its text as written
void tst_Links::folderEntries()
{
    QFETCH(int, index);
    const QString path = root + QLatin1Char('/') + fileNames[index];
    open(root);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(root));
    const QWebElement entry = link(fileNames[index]);
    QVERIFY(!entry.isNull());
    click(entry);
    QTRY_COMPARE(window->windowTitle(), QString::fromUtf8(index % 3 == 2 ? "file %1 \xc3\x83\xc2\xbc" : "file %1 \xc3\xbc").arg(index));
    QCOMPARE(address()->text(), QUrl::fromLocalFile(path).toString());
}

// typed, clicked, Back and Forward all list, only through folders made here; a pipe is never
// opened, typed or clicked: the window goes on and says why
void tst_Links::folderUpAndDown()
{
    const QString pipe = root + QStringLiteral("/pipe");
#ifdef Q_OS_UNIX
    open(pipe);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Cannot show %1").arg(pipe));
#endif
    open(root + QStringLiteral("/sub"));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/sub/").arg(root));
    click(link(QStringLiteral("many files/")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/sub/many files/").arg(root));
    QTRY_VERIFY(!link(QStringLiteral("entry 299.txt")).isNull());   // the listing's end arrives
    click(link(QStringLiteral("Parent folder")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/sub/").arg(root));
    click(link(QStringLiteral("Parent folder")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(root));
    QMetaObject::invokeMethod(window, "on_actionBack_triggered");
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/sub/").arg(root));
    QMetaObject::invokeMethod(window, "on_actionForward_triggered");
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(root));
#ifdef Q_OS_UNIX
    QCOMPARE(link(QStringLiteral("pipe")).parent().nextSibling().toPlainText(), QStringLiteral("pipe"));
    click(link(QStringLiteral("pipe")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Cannot show %1").arg(pipe));
#endif
}

// a local page's images, frame and script get no listing, not even as the window goes there; it
// shows its own picture and runs its own script, but reads no other file
void tst_Links::folderFromPage()
{
    const QString folder = root + QStringLiteral("/sub");
    int listings = 0;   // an image shows nothing of what it got: the replies tell
    QObject watch;
    connect(view()->page()->networkAccessManager(), &QNetworkAccessManager::finished, &watch, [&](QNetworkReply *reply) {
        listings += reply->url() == QUrl::fromLocalFile(folder) && reply->error() == QNetworkReply::NoError;
    });
    // hidden files and the browser's own folder give the page nothing, not even that they are there
    const QString ours = stateFolder() + QStringLiteral("/ours.png");
    for (const QString &picture : {root + QStringLiteral("/own.png"), root + QStringLiteral("/.hidden.png"), ours})
        QVERIFY(QImage(7, 9, QImage::Format_RGB32).save(picture, "PNG"));
    for (const char *name : {"own", ".hidden"}) {
        QFile script(root + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".js"));
        QVERIFY(script.open(QIODevice::WriteOnly) && script.write("var own = 'ran'; var hidden = '" + QByteArray(name) + "'") > 0);
    }
    QFile page(root + QStringLiteral("/reader.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><img id=own src='own.png'><img src='sub'><img src='pipe'><iframe src='sub'></iframe>"
               "<img id=hidden src='.hidden.png'><img id=ours src='" + QUrl::fromLocalFile(ours).toEncoded() + "'>"
               "<script src='own.js'></script><script src='.hidden.js'></script><script>"
               "function read(path) { var x = new XMLHttpRequest();"
               " try { x.open('GET', path, false); x.send() } catch (e) {} return x.responseText }"
               // the leave-page handler runs once the window's navigation is accepted, before it starts
               "onbeforeunload = function() { read('sub') };"
               "onload = function() { var seen = read('sub') + read('own.js');"
               " document.title = [seen.indexOf('many files') < 0 ? 'not listed' : 'listed',"
               " seen.indexOf('var') < 0 ? 'not read' : 'read', own, hidden, document.getElementById('own').naturalWidth,"
               " document.getElementById('hidden').naturalWidth + document.getElementById('ours').naturalWidth] }"
               "</script></body></html>");
    page.close();
    open(page.fileName());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("not listed,not read,ran,own,7,0"));
    open(folder);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(folder));
    QMetaObject::invokeMethod(window, "on_actionBack_triggered");   // the page again, the folder now shown
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("not listed,not read,ran,own,7,0"));
    QCOMPARE(listings, 1);
    QFile::remove(ours);
}

QTEST_MAIN(tst_Links)
#include "tst_links.moc"
