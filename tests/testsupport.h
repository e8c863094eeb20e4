// What the tests share: a local HTTP server, a local proxy, the window of a test with its state
// files, and hands that answer its dialogs.
#pragma once

#include "mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebView>
#include <QtTest>
#include <functional>
#include <memory>

// What the browser says it is to every server, as the server reads it.
static const QByteArray browserUserAgent = "Mozilla/5.0 (Windows NT 6.3; WOW64; rv:32.0) Gecko/20100101 Firefox/32.0";

// A request as the local server saw it.
struct SeenRequest
{
    QByteArray method;
    QByteArray target;   // as sent: a path, or an absolute URL when we are the proxy
    QByteArray path;     // the path and query alone
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
};

// An HTTP/1.0-style server on 127.0.0.1 that answers every request through `reply`.
// Requests sent to it as a proxy (absolute URLs) are answered the same way,
// so it also plays the search site and the project page.
class LocalServer : public QTcpServer
{
public:
    using Responder = std::function<QByteArray(const SeenRequest &)>;

    explicit LocalServer(Responder responder = {})
        : reply(std::move(responder))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    static QByteArray response(const QByteArray &body,
                               const QByteArray &type = "text/html; charset=utf-8",
                               const QByteArray &status = "200 OK",
                               const QByteArray &extraHeaders = QByteArray())
    {
        return "HTTP/1.1 " + status + "\r\nContent-Type: " + type
            + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

    Responder reply;
    QList<SeenRequest> requests;
    int cutShort = 0;

private:
    void readFrom(QTcpSocket *socket)
    {
        QByteArray &buffer = pending[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        SeenRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.path = request.target.startsWith('/')
            ? request.target
            : QUrl::fromEncoded(request.target).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        if (request.path.isEmpty())
            request.path = "/";
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length").toInt();
        if (buffer.size() - headerEnd - 4 < length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        pending.remove(socket);
        requests.append(request);
        const QByteArray answer = reply ? reply(request) : response("<html><title>ok</title></html>");
        // an answer the client hung up on before it was all sent counts as cut short
        auto sent = std::make_shared<qint64>(0);
        connect(socket, &QTcpSocket::bytesWritten, socket, [sent](qint64 n) { *sent += n; });
        connect(socket, &QTcpSocket::disconnected, this, [this, sent, size = answer.size()] { cutShort += *sent < size; });
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QHash<QTcpSocket *, QByteArray> pending;
};

// Points every proxied request of the process at `server`: nothing leaves the machine.
inline void routeProxyTo(quint16 port)
{
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(port);
    qputenv("http_proxy", proxy);
    qputenv("https_proxy", proxy);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
}

// A port on 127.0.0.1 that refuses connections: a proxy that answers nothing.
inline quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The folder where every window of this test process keeps its tesk.ini and urls.db3: its own,
// so that window tests run side by side.
inline QString stateFolder()
{
    static const QTemporaryDir folder;
    return folder.path();
}

inline QString settingsPath() { return stateFolder() + QStringLiteral("/tesk.ini"); }
inline QString historyPath() { return stateFolder() + QStringLiteral("/urls.db3"); }

inline void removeStateFiles()
{
    QFile::remove(settingsPath());
    QFile::remove(historyPath());
}

// The addresses in the window's history file, in table order (after the window has gone).
inline QStringList storedHistory()
{
    QStringList urls;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stored"));
        db.setDatabaseName(historyPath());
        db.open();
        QSqlQuery query(QStringLiteral("select url from address"), db);
        while (query.next())
            urls << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stored"));
    return urls;
}

// A window leaves its history connection behind; a second window in the same run would warn.
inline void dropHistoryConnection()
{
    if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

// The floating status label: the window's one unnamed QLabel child.
inline QLabel *floatingLabel(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->objectName().isEmpty())
            return label;
    return nullptr;
}

// Answers every modal dialog once it has come up and taken the focus, and its buttons take
// input, for as long as it lives.
struct DialogAnswerer : QTimer
{
    explicit DialogAnswerer(std::function<void(QDialog *)> answer)
    {
        connect(this, &QTimer::timeout, this, [answer] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            const auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
            if (dialog && (!buttons || buttons->isEnabled()))
                if (dialog->isActiveWindow() && !dialog->property("answered").toBool()) {
                    dialog->setProperty("answered", true);
                    answer(dialog);
                }
        });
        start(20);
    }
};

// A window's start in a test: the test's own folder, no address from the test's command line, no
// update check while a test runs, questions that take input after a short moment.
inline WindowSetup testSetup()
{
    WindowSetup setup;
    setup.page.browserFolder = stateFolder();
    setup.page.questionInputDelay = 150;
    setup.arguments = QStringList{QCoreApplication::applicationFilePath()};
    setup.updateCheckDelay = 600000;
    return setup;
}

// The window a test function works with: opened with a folder of the test's own, closed with its
// files gone. A window test derives from it; its functions are the test's own words.
class WindowFixture
{
protected:
    // a window on clean files, shown and exposed (active: with the keyboard's focus too)
    bool openWindow(const WindowSetup &setup = testSetup(), bool active = false)
    {
        removeStateFiles();
        window = new MainWindow(setup);
        window->show();
        return active ? QTest::qWaitForWindowActive(window) : QTest::qWaitForWindowExposed(window);
    }
    // the window gone, its files kept for the test to read
    void endWindow()
    {
        delete window;
        window = nullptr;
        dropHistoryConnection();
    }
    void closeWindow()
    {
        endWindow();
        removeStateFiles();
    }

    QWebView *view() const { return window->findChild<QWebView *>(QStringLiteral("webView")); }
    QLineEdit *address() const { return window->findChild<QLineEdit *>(QStringLiteral("addressBar")); }
    QLabel *label() const { return floatingLabel(window); }

    // as the window's own load of a typed text, without the typing
    void open(const QString &text) { QMetaObject::invokeMethod(window, "loadRequest", Q_ARG(QString, text)); }
    // open, and wait until the view has finished the load
    bool load(const QString &text, int timeout = 10000)
    {
        QSignalSpy finished(view(), &QWebView::loadFinished);
        open(text);
        return finished.wait(timeout);
    }
    // typed into the address field, then Enter
    void enter(const QString &text)
    {
        address()->setFocus();
        address()->clear();
        QTest::keyClicks(address(), text);
        QTest::keyClick(address(), Qt::Key_Return);
    }

    MainWindow *window = nullptr;
};
