// What the window sends and fetches itself: the page fetch, the GET/POST form, logins, refused
// certificates, and the log of downloads and unsupported content.
#include "certificateerrors.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QAccessible>
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslSocket>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

static QStringList logLines;
static QStringList logPlaces;   // category, source file and function of each line

static void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg)
        return;
    logLines << message;
    logPlaces << QStringLiteral("%1 %2 %3").arg(QLatin1String(context.category),
                                                 QFileInfo(QLatin1String(context.file)).baseName(),
                                                 QLatin1String(context.function));
}

// An HTTPS server on 127.0.0.1 with a self-signed certificate, answering as LocalServer does.
struct TlsServer : LocalServer
{
    int connections = 0;
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(QFINDTESTDATA("certificates.pem"));   // the first in the file
        socket->setPrivateKey(QFINDTESTDATA("certificates.pem"), QSsl::Ec);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }
};

class tst_Fetch : public QObject, WindowFixture
{
    Q_OBJECT

signals:
    void requestDownload(const QNetworkRequest &request);

private slots:
    void initTestCase() { routeProxyTo(server.serverPort()); }
    void init();
    void cleanup();
    void httpGet_data();
    void httpGet();
    void httpGetRefused();
    void form_data();
    void form();
    void login_data();
    void login();
    void certificateProblem_data();
    void certificateProblem();
    void certificate();
    void downloadLogged_data();
    void downloadLogged();
    void unsupportedLogged();

private:
    QByteArray answer;
    LocalServer server{[this](const SeenRequest &r) {
        // larger than the socket buffers hold: only a client that reads gets all of it
        if (r.path.startsWith("/file.bin"))
            return LocalServer::response(QByteArray(32 << 20, 'x'), "application/octet-stream");
        // the site's login at /login, the proxy's at /proxied: ann:s3cret opens both; each page
        // shows a picture that wants a login too, from another site or, when denied, its own
        if (r.path == "/moved")
            return LocalServer::response("", "text/html", "302 Found", "Location: /login\r\n");
        if (r.path == "/scripted")   // the page moves itself where its own request was sent: its script asks nobody
            return r.headers.contains("x-again")
                ? LocalServer::response("", "text/html", "302 Found", "Location: http://pictures.test/login?moved\r\n")
                : LocalServer::response("<script>var x = new XMLHttpRequest(); x.open('GET', location.href); x.setRequestHeader('X-Again', '1');"
                                        " x.onloadend = function () { location = 'http://pictures.test/login?moved' }; x.send()</script>");
        const bool proxied = r.path == "/proxied";
        if (r.path.startsWith("/login") || proxied)
            return r.headers.value(proxied ? "proxy-authorization" : "authorization") == "Basic YW5uOnMzY3JldA=="
                ? LocalServer::response("<title>Welcome</title><img src='http://pictures.test/login'>")
                : proxied ? LocalServer::response("<title>Denied</title>", "text/html", "407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"gat\xe9way\"\r\n")
                          : LocalServer::response(r.path == "/login" ? "<title>Denied</title><img src='/login?again'>" : "<title>Denied</title>", "text/html", "401 Unauthorized",
                                                  "WWW-Authenticate: Basic realm=\"<b>Staff</b>  caf\xc3\xa9 only \xe2\x80\xae" + QByteArray(100, 'x') + "\"\r\n");
        return answer;
    }};
    QString fetch(const QString &url, const QString &outputType = QString())
    {
        QString text;
        QMetaObject::invokeMethod(window, "httpGet", Q_RETURN_ARG(QString, text), Q_ARG(QString, url),
                                  Q_ARG(QString, outputType));
        return text;
    }
};

void tst_Fetch::init()
{
    answer = LocalServer::response("<html><title>t</title></html>");
    QVERIFY(openWindow());
}

void tst_Fetch::cleanup()
{
    closeWindow();
    server.requests.clear();
    qInstallMessageHandler(nullptr);
    qunsetenv("no_proxy");
    logLines.clear();
    logPlaces.clear();
}

void tst_Fetch::httpGet_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<QString>("outputType");
    QTest::addColumn<QString>("text");
    //                                 served                                                                        type    text
    QTest::newRow("page")          << LocalServer::response("  <p>version 3.1</p>\n")                          << ""     << "<p>version 3.1</p>";
    QTest::newRow("text mode")     << LocalServer::response("<p>version <b>3.1</b></p>")                       << "text" << "version 3.1";
    QTest::newRow("NUL")           << LocalServer::response(QByteArray("ab\0cd", 5))                            << ""     << "ab";
    QTest::newRow("declared Latin-1") << LocalServer::response("caf\xe9", "text/html; charset=iso-8859-1")       << ""     << QString::fromUtf8("caf\xef\xbf\xbd");
    QTest::newRow("error page")    << LocalServer::response("not here", "text/plain", "404 Not Found")           << ""     << "not here";
    QTest::newRow("redirect")      << LocalServer::response("", "text/html", "302 Found", "Location: /elsewhere\r\n") << "" << "";
    QTest::newRow("hang-up")       << QByteArray()                                                              << ""     << "";
    // asks nobody for a login: a dialog here would hold the fetch for good
    QTest::newRow("login asked")   << LocalServer::response("denied", "text/plain", "401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n") << "" << "denied";
}

void tst_Fetch::httpGet()
{
    QFETCH(QByteArray, served);
    QFETCH(QString, outputType);
    QFETCH(QString, text);
    answer = served;
    QCOMPARE(fetch(QStringLiteral("http://project.example/page?x=1"), outputType), text);
    // a redirect is not followed (the network layer may retry a hang-up, to the same place)
    QVERIFY(!server.requests.isEmpty());
    for (const SeenRequest &seen : qAsConst(server.requests))
        QCOMPARE(seen.path, QByteArray("/page?x=1"));
    const SeenRequest request = server.requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QByteArray("/page?x=1"));
    QCOMPARE(request.headers.value("user-agent"), browserUserAgent);
    // only the network layer's own headers besides ours
    const QSet<QByteArray> own{"host", "user-agent", "connection", "accept-encoding", "accept-language", "proxy-connection"};
    for (const QByteArray &name : request.headers.keys())
        QVERIFY2(own.contains(name), name.constData());
}

void tst_Fetch::httpGetRefused()
{
    routeProxyTo(refusedPort());
    QCOMPARE(fetch(QStringLiteral("http://project.example/")), QString());
    routeProxyTo(server.serverPort());
}

void tst_Fetch::form_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path");      // typed after the server's address
    QTest::addColumn<QByteArray>("seen");   // the path that reaches the server
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    // the body is Latin-1: letters beyond it do not survive
    QTest::newRow("POST") << "pushButtonPost" << "/form?q=1" << QByteArray("/form?q=1") << QByteArray("POST")
                          << QByteArray("a=1&b=\xfc?\nc=2");
    QTest::newRow("GET")  << "pushButtonGet"  << "/form?q=1" << QByteArray("/form?q=1") << QByteArray("GET") << QByteArray();
    // a space would make a typed address a search; the form sends to the address as it stands
    QTest::newRow("space") << "pushButtonGet" << "/a form" << QByteArray("/a%20form") << QByteArray("GET") << QByteArray();
}

void tst_Fetch::form()
{
    QFETCH(QString, button);
    QFETCH(QString, path);
    QFETCH(QByteArray, seen);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    address()->setText(server.url().toString(QUrl::StripTrailingSlash) + path);
    window->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText(QString::fromUtf8("a=1&b=\xc3\xbc\xe2\x82\xac\nc=2"));
    window->findChild<QPushButton *>(button)->click();
    const auto sent = [&] {
        return std::find_if(server.requests.cbegin(), server.requests.cend(), [&](const SeenRequest &r) { return r.path == seen; });
    };
    QTRY_VERIFY(sent() != server.requests.cend());
    QCOMPARE(sent()->method, method);
    QCOMPARE(sent()->body, body);
}

void tst_Fetch::login_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("typed");   // user and password at each ask; empty: Cancel
    QTest::addColumn<QString>("asks");        // a: asked afresh; r: asked again, the name kept
    QTest::addColumn<QString>("prompt");      // as read out: the realm as the server sent it, tags and all, a turn as its code
    QTest::addColumn<QString>("title");
    const QString site = QString::fromUtf8("127.0.0.1 asks for a user name and password. Realm: \"<b>Staff</b> caf\xc3\xa9 only %E2%80%AE")
        + QString(67, 'x') + QString::fromUtf8("\xe2\x80\xa6\"");
    // the user's own second load asks again after a Cancel, and so once more than typed
    //                                      path          typed                                   asks    prompt   title
    QTest::newRow("right")              << "/login"   << QStringList{"ann:s3cret"}              << "a"   << site << "Welcome";
    QTest::newRow("wrong, then right")  << "/moved"   << QStringList{"ann:wrong", "ann:s3cret"} << "ar"  << site << "Welcome";
    QTest::newRow("cancel")             << "/login"   << QStringList{""}                        << "aa"  << site << "Denied";
    QTest::newRow("wrong, then cancel") << "/login"   << QStringList{"ann:wrong", ""}           << "arr" << site << "Denied";
    QTest::newRow("page moves itself")  << "/scripted" << QStringList{""}                       << "a"   << QString(site).replace("127.0.0.1", "pictures.test") << "Denied";
    QTest::newRow("proxy")              << "/proxied" << QStringList{"ann:s3cret"}              << "a"
                                        << QString::fromUtf8("The proxy asks for a user name and password. Realm: \"gat\xc3\xa9way\"") << "Welcome";
}

void tst_Fetch::login()
{
    QFETCH(QString, path);
    QFETCH(QStringList, typed);
    QFETCH(QString, asks);
    QFETCH(QString, prompt);
    QFETCH(QString, title);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QStringList asked;   // per ask: the focus, whether it sits over the window, its text as read out, the name
    DialogAnswerer answerer([&](QDialog *dialog) {
        asked << QApplication::focusWidget()->objectName() + (dialog->parentWidget() == window ? " over: " : ": ")
                + QAccessible::queryAccessibleInterface(dialog->findChild<QLabel *>("prompt"))->text(QAccessible::Name)
                + " [" + dialog->findChild<QLineEdit *>("userName")->text() + "]";
        const QStringList login = typed.value(asked.size() - 1).split(':');
        if (login.size() < 2)
            return dialog->reject();
        if (QApplication::focusWidget()->objectName() == "userName")
            QTest::keyClicks(QApplication::focusWidget(), login[0] + '\t');
        QTest::keyClicks(QApplication::focusWidget(), login[1]);
        if (dialog->findChild<QLineEdit *>("password")->displayText().contains(login[1]))
            asked.last() += " (password shown)";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    address()->setText(server.url(path).toString());
    for (int load = 0; load < 2; ++load) {
        QTest::keyClick(address(), Qt::Key_Return);
        QTRY_COMPARE(window->windowTitle(), title);
        QTRY_COMPARE(label()->text(), QStringLiteral("Done."));
    }
    QStringList expected;
    for (const QChar ask : asks)
        expected << (ask == 'a' ? "userName over: " + prompt + " []"
                                : "password over: " + prompt + "\nThe user name or password was not accepted. [ann]");
    QCOMPARE(asked, expected);

    // the login lives for the run only: neither the settings nor the history keep it
    endWindow();   // the files stay for the test
    for (const QString &file : {settingsPath(), historyPath()}) {
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly) && !stored.readAll().contains("s3cret"));
    }
}

void tst_Fetch::certificateProblem_data()
{
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<int>("certificate");   // in certificates.pem: 0 the server's, 1 the expired one
    QTest::addColumn<QString>("problem");   // for router.test
    const QString unvouched = " is vouched for by no one this browser knows: it signed itself, or whoever signed it is unknown.";
    // one clause per kind, in a fixed order, however often the chain repeats it
    //                                   errors                                                                 cert   problem
    QTest::newRow("unvouched twice, not yet valid") << QList<int>{QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToVerifyFirstCertificate,
        QSslError::CertificateNotYetValid} << 0 << "The certificate of router.test is not valid before 1 January 2020. It" + unvouched;
    QTest::newRow("other host")       << QList<int>{QSslError::HostNameMismatch}                             << 0
        << QString::fromUtf8("The certificate of router.test was made for printer.local, a-name-longer-than-sixty-characters-made-up-to-test-the-bou\xe2\x80\xa6, printer and 3 more, not for router.test.");
    QTest::newRow("all of it, named") << QList<int>{QSslError::SelfSignedCertificate, QSslError::CertificateExpired, QSslError::HostNameMismatch} << 1
        << "The certificate of router.test was made for old.test, not for router.test. It expired on 1 March 2021. It" + unvouched;
    QTest::newRow("revoked, bad signature") << QList<int>{QSslError::CertificateRevoked, QSslError::CertificateSignatureFailed, QSslError::UnspecifiedError}
        << 0 << "The certificate of router.test was revoked by whoever signed it. It was refused (The signature of the certificate is invalid). It was refused.";
}

void tst_Fetch::certificateProblem()
{
    QFETCH(QList<int>, errors);
    QFETCH(int, certificate);
    QFETCH(QString, problem);
    QList<QSslError> sslErrors;
    for (const int error : errors)
        sslErrors << QSslError(QSslError::SslError(error), QSslCertificate::fromPath(QFINDTESTDATA("certificates.pem")).value(certificate));
    QCOMPARE(::certificateProblem(sslErrors, QStringLiteral("router.test")), problem);
}

// A picture from the host asks nothing; the typed address and Reload ask, and only Continue goes
// on, for the picture too.
void tst_Fetch::certificate()
{
    qputenv("no_proxy", "127.0.0.1");   // the proxy here cannot tunnel
    TlsServer tls;   // its pages are titled "ok"
    const QString page = QStringLiteral("https://127.0.0.1:%1/").arg(tls.serverPort());
    answer = LocalServer::response("<title>Pictures</title><img src='" + page.toUtf8() + "picture.png'>");
    QVERIFY(QTest::qWaitForWindowActive(window));
    QStringList asked;
    // Escape, then Enter on the default, then Continue
    DialogAnswerer answerer([&](QDialog *dialog) {
        asked << dialog->findChild<QLabel *>()->text();
        asked.size() < 3 ? QTest::keyClick(QApplication::focusWidget(), asked.size() == 1 ? Qt::Key_Escape : Qt::Key_Return)
                         : QTest::mouseClick(dialog->findChild<QPushButton *>("accept"), Qt::LeftButton);
    });
    const QString reason = "The certificate of 127.0.0.1 is vouched for by no one this browser knows";
    const QStringList titles{"Pictures", "Certificate problem: 127.0.0.1", "Certificate problem: 127.0.0.1", "ok", "Pictures"};
    QWebPage *shown = view()->page();
    for (int i = 0; i < titles.size(); ++i) {
        shown->networkAccessManager()->clearConnectionCache();   // the trust outlives a connection
        address()->setText(i % 4 ? page : server.url("/pictures").toString());
        // the window's Reload of the explanation tries the address again
        i == 2 ? window->findChild<QAction *>("actionReload")->trigger() : QTest::keyClick(address(), Qt::Key_Return);
        QTRY_COMPARE(asked.size(), qMin(i, 3));
        QTRY_COMPARE(window->windowTitle(), titles[i]);
        QTRY_COMPARE(label()->text(), QStringLiteral("Done."));
        QCOMPARE(asked.size(), qMin(i, 3));
        QCOMPARE(shown->mainFrame()->toPlainText().contains(reason), i == 1 || i == 2);
    }
    QCOMPARE(tls.connections, 5);   // the picture was tried, before and after
    QVERIFY(asked.first().startsWith(reason));
    QCOMPARE(tls.requests.size(), 2);   // the page, then the picture
}

void tst_Fetch::downloadLogged_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain")          << QUrl("http://example.com/a.zip")      << "download:  \"http://example.com/a.zip\"";
    QTest::newRow("percent-encoded") << QUrl("http://example.com/a%20b%C3%BC.zip") << QString::fromUtf8("download:  \"http://example.com/a b\xc3\xbc.zip\"");
    QTest::newRow("empty")          << QUrl()                                << "download:  \"\"";
}

// the page's signal reaches the window, also across a queued connection
void tst_Fetch::downloadLogged()
{
    QFETCH(QUrl, url);
    QFETCH(QString, line);
    qInstallMessageHandler(captureLog);
    emit view()->page()->downloadRequested(QNetworkRequest(url));
    connect(this, SIGNAL(requestDownload(QNetworkRequest)), window,
            SLOT(on_webView_downloadRequested(QNetworkRequest)), Qt::QueuedConnection);
    emit requestDownload(QNetworkRequest(url));
    QTRY_COMPARE(logLines, (QStringList{line, line}));
    const QString place = QStringLiteral("default mainwindow void MainWindow::on_webView_downloadRequested(const QNetworkRequest&)");
    QCOMPARE(logPlaces, (QStringList{place, place}));
}

void tst_Fetch::unsupportedLogged()
{
    qInstallMessageHandler(captureLog);
    const QUrl url = server.url("/file.bin");
    QSignalSpy finished(view(), &QWebView::loadFinished);
    view()->load(url);
    QTRY_COMPARE(logLines, QStringList{QStringLiteral("unsupported:  \"%1\"").arg(url.toString())});
    QTRY_VERIFY(finished.contains(QVariantList{false}));
    QCOMPARE(view()->title(), QString());   // no page of the engine's in its place
    // nobody reads the rest: the transfer is cut off, not left running
    QTRY_COMPARE(server.cutShort, 1);

    // the reply also crosses a queued call by name
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url("/file.bin?queued")));
    QVERIFY(QMetaObject::invokeMethod(window, "on_webView_unsupportedContent", Qt::QueuedConnection,
                                      Q_ARG(QNetworkReply *, reply)));
    QTRY_COMPARE(logLines.size(), 2);
    const QString place = QStringLiteral("default mainwindow void MainWindow::on_webView_unsupportedContent(QNetworkReply*)");
    QCOMPARE(logPlaces, (QStringList{place, place}));
}

QTEST_MAIN(tst_Fetch)
#include "tst_fetch.moc"
