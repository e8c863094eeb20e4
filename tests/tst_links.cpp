// Links on a page: those asking for a new window, mail links, and a local folder's listing.
#include "mainwindow.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

class tst_Links : public QObject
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

private:
    LocalServer server{[](const SeenRequest &r) {
        if (r.path == "/target")
            return LocalServer::response("<html><head><title>Target</title></head><body>reached</body></html>");
        return LocalServer::response(
            "<html><head><title>Links</title></head><body>"
            "<p><a id='blank' target='_blank' href='/target'>new window</a></p>"
            "<p><a id='open' href='#' onclick=\"window.open('/target'); return false\">window.open</a></p>"
            "<p><a id='mail' href='mailto:me@example.com?subject=hi'>mail</a></p>"
            "<p><a id='mailblank' target='_blank' href='mailto:me@example.com?subject=hi'>mail, new window</a></p>"
            "</body></html>");
    }};
    MainWindow *window = nullptr;
    QTemporaryDir folder;
    QString root;   // the folder's real path, as its listing names it
    QList<QUrl> handed;

    QLineEdit *address() { return window->findChild<QLineEdit *>("addressBar"); }
    QWebView *view() { return window->findChild<QWebView *>("webView"); }
    void open(const QString &text) { QMetaObject::invokeMethod(window, "loadRequest", Q_ARG(QString, text)); }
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
    QVERIFY(folder.isValid());
    root = QFileInfo(folder.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    for (int i = 0; i < fileNames.size(); ++i) {
        QFile file(root + QLatin1Char('/') + fileNames[i]);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>file " + QByteArray::number(i) + "</title></head></html>");
    }
}

void tst_Links::init()
{
    removeStateFiles();
    handed.clear();
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_Links::cleanup()
{
    delete window;
    window = nullptr;
    dropHistoryConnection();
    removeStateFiles();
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
    QTest::newRow("target _blank") << "#blank";
    QTest::newRow("window.open")   << "#open";
}

// the one window shows what would have opened in another, as any other visit
void tst_Links::newWindowLinks()
{
    QFETCH(QString, id);
    open(server.url("/links").toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Links"));
    click(view()->page()->mainFrame()->findFirstElement(id));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Target"));
    QCOMPARE(address()->text(), server.url("/target").toString());

    delete window;   // the history is written when the window goes
    window = nullptr;
    const QStringList stored = storedHistory();
    QVERIFY2(stored.contains(QStringLiteral("127.0.0.1:%1/target").arg(server.serverPort())), qPrintable(stored.join(' ')));
}

void tst_Links::mailLinks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("toDesktop");
    //                                   how                                         toDesktop
    QTest::newRow("clicked")            << "click #mail"                          << true;
    QTest::newRow("clicked, new window") << "click #mailblank"                    << true;
    QTest::newRow("Enter on the link")  << "key #mail"                            << true;
    QTest::newRow("script clicks it")   << "document.getElementById('mail').click()" << false;
    QTest::newRow("script sets location") << "location = 'mailto:me@example.com'" << false;
}

// only the user's own click hands a mail link to the desktop, and the page stays
void tst_Links::mailLinks()
{
    QFETCH(QString, how);
    QFETCH(bool, toDesktop);
    open(server.url("/links").toString());
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Links"));
    QWebFrame *frame = view()->page()->mainFrame();
    if (how.startsWith(QLatin1String("click "))) {
        click(frame->findFirstElement(how.mid(6)));
    } else if (how.startsWith(QLatin1String("key "))) {
        frame->findFirstElement(how.mid(4)).setFocus();
        QTest::keyClick(view(), Qt::Key_Return);
    } else {
        frame->evaluateJavaScript(how);
    }
    QTest::qWait(300);
    if (toDesktop) {
        QCOMPARE(handed, QList<QUrl>{QUrl(QStringLiteral("mailto:me@example.com?subject=hi"))});
        QCOMPARE(window->windowTitle(), QStringLiteral("Links"));
        QCOMPARE(address()->text(), server.url("/links").toString());
    } else {
        QCOMPARE(handed, QList<QUrl>());
    }
}

void tst_Links::folderEntries_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < fileNames.size(); ++i)
        QTest::newRow(qPrintable(fileNames[i])) << i;
}

// a typed folder lists its files by their own names, and each opens when clicked
void tst_Links::folderEntries()
{
    QFETCH(int, index);
    const QString path = root + QLatin1Char('/') + fileNames[index];
    open(root);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(root));
    const QWebElement entry = link(fileNames[index]);
    QVERIFY(!entry.isNull());
    click(entry);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("file %1").arg(index));
    QCOMPARE(address()->text(), QUrl::fromLocalFile(path).toString());
}

void tst_Links::folderUpAndDown()
{
    open(root);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(root));
    click(link(QStringLiteral("sub/")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/sub/").arg(root));
    click(link(QStringLiteral("Parent folder")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(root));
    click(link(QStringLiteral("Parent folder")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Index of %1/").arg(QFileInfo(root).path()));
}

QTEST_MAIN(tst_Links)
#include "tst_links.moc"
