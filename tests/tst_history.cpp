// The history: what is stored for an address, loading it for completion, and clearing it.
#include "history.h"
#include "historythread.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QThread>
#include <QWebView>
#include <QtTest>
#include <ctime>

class tst_History : public QObject, WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedText_data();
    void storedText();
    void timestamp_data();
    void timestamp();
    void everyVisitKept();
    void loadInTableOrder();
    void unusableFiles_data();
    void unusableFiles();
    void waitsForAnotherBrowser();
    void writerKeepsOrder();
    void windowOffersStoredFirst();
    void typedTextStored_data();
    void typedTextStored();
    void completion_data();
    void completion();
    void keptSafe_data();
    void keptSafe();
    void pagesOwnLoads();
    void clearHistory_data();
    void clearHistory();

private:
    QSqlDatabase db;   // the window's history file, as another browser opens it
};

void tst_History::init()
{
    // window tests: no page load leaves the machine, and the window's files start afresh
    routeProxyTo(refusedPort());
    removeStateFiles();
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test"));
    db.setDatabaseName(historyPath());
}

void tst_History::cleanup()
{
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("test"));
    closeWindow();
}

void tst_History::storedText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stored");
    //                                       address                               stored
    QTest::newRow("https address")       << "https://example.com/a?b=c"         << "example.com/a?b=c";
    QTest::newRow("typed host")          << "example.com"                       << "example.com";
    QTest::newRow("file address")        << "file:///home/u/a b.html"           << "/home/u/a b.html";
    QTest::newRow("second separator")    << "http://a.org/?next=https://b.org"  << "a.org/?next=https://b.org";
    QTest::newRow("search words")        << "two  words "                       << "two  words ";
    QTest::newRow("apostrophe")          << "http://x.org/it's"                 << "x.org/it's";
    QTest::newRow("placeholders")        << "%1 and %2"                         << "%1 and %2";
    QTest::newRow("statement")           << "a'); delete from address; --"     << "a'); delete from address; --";
    QTest::newRow("non-ASCII")           << "http://bücher.de/straße"           << "bücher.de/straße";
    QTest::newRow("empty")               << ""                                  << "";
    // a password goes wherever it stands; the user name and ordinary colons stay
    QTest::newRow("password, search")    << "http://bob:Hunter2pw@bank.test/x.html " << "bob@bank.test/x.html ";
    QTest::newRow("@ in name, password") << "ftp://c@rol:Ftp@Pass77@files.test/" << "c@rol@files.test/";
    QTest::newRow("password encoded")    << "https://s.test/?q=http%3A%2F%2Fbob%3AHunter2pw%40b.test%2Fx+&ie=utf-8"
                                         << "s.test/?q=http%3A%2F%2Fbob%40b.test%2Fx+&ie=utf-8";
    QTest::newRow("password in words")   << "https://s.test/?q=bob%3Ap%40b.test+ann%3apw%40c&x login ann:pw@c"
                                         << "s.test/?q=bob%40b.test+ann%40c&x login ann@c";
    QTest::newRow("time, mail, port")    << "meet 10:30 ann@x.test:80/a:b@c"    << "meet 10:30 ann@x.test:80/a:b@c";
    // after a scheme the password runs to the last "@" before the path, spaces and all
    QTest::newRow("password with space") << "http://alice:my Secret77@bank.test/" << "alice@bank.test/";
    QTest::newRow("space, among words")  << "see HTTP://ann:a b@c@d.test/x e@f"  << "ann@d.test/x e@f";
    QTest::newRow("space, encoded")      << "https://s.test/?q=http%3A%2F%2Falice%3Amy+Secret77%40bank.test%2F&ie=utf-8"
                                         << "s.test/?q=http%3A%2F%2Falice%40bank.test%2F&ie=utf-8";
    QTest::newRow("no @, no change")     << "https://s.test/?q=a%3Ab+c:d"      << "s.test/?q=a%3Ab+c:d";
}

void tst_History::storedText()
{
    QFETCH(QString, address);
    QFETCH(QString, stored);
    QCOMPARE(historyText(address), stored);
    storeHistory(db, historyText(address));
    storeHistory(db, QStringLiteral("after"));
    QCOMPARE(storedHistory(), (QStringList{stored, QStringLiteral("after")}));
}

void tst_History::timestamp_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) << "2026-01-02 03:04:05";
    QTest::newRow("evening") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)) << "2026-12-31 23:59:59";
}

void tst_History::timestamp()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    storeHistory(db, QStringLiteral("example.com"), when);
    db.open();
    QSqlQuery query(QStringLiteral("select created_date from address"), db);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), text);
    db.close();
}

void tst_History::everyVisitKept()
{
    for (int i = 0; i < 3; ++i)
        storeHistory(db, QStringLiteral("example.com"));
    QCOMPARE(storedHistory(), (QStringList{"example.com", "example.com", "example.com"}));
}

void tst_History::loadInTableOrder()
{
    // a table with more columns than the browser uses keeps working; an older version's password is not offered
    db.open();
    QSqlQuery(QStringLiteral("create table address(id integer primary key, url text, created_date text, note text)"), db);
    for (const char *url : {"c.org", "a.org", "c.org", "ann:pw@b.org/x", "bob:my pw@d.org"})
        QSqlQuery(QStringLiteral("insert into address(url, created_date, note) values('%1', '', 'n')").arg(QLatin1String(url)), db);
    // a flood left by an older version is not offered
    QSqlQuery(QStringLiteral("insert into address(url) values('%1')").arg(QString(2049, 'x')), db);
    db.close();
    window = new MainWindow(testSetup());   // on the file as it stands: openWindow starts afresh
    QAbstractItemModel *model = address()->completer()->model();
    // the stored rows, then the blank start page of this run
    QTRY_COMPARE(model->rowCount(), 6);
    QStringList loaded;
    for (int row = 0; row < model->rowCount(); ++row)
        loaded << model->index(row, 0).data().toString();
    QCOMPARE(loaded, (QStringList{"c.org", "a.org", "c.org", "ann@b.org/x", "bob@d.org", "about:blank"}));
    QCOMPARE(model->columnCount(), 1);
    QVERIFY(QMetaObject::invokeMethod(window, "saveWebAddress", Q_ARG(QString, "http://d.org")));
    endWindow();
    QCOMPARE(storedHistory().last(), QStringLiteral("d.org"));
}

void tst_History::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keepsHistory");   // visits of this run are stored
    QTest::newRow("missing file")  << QByteArray() << true;
    QTest::newRow("empty file")    << QByteArray("") << true;
    static const char garbage[] = "this is not a database\0\x01\x02 at all";
    QTest::newRow("garbage bytes") << QByteArray(garbage, sizeof garbage - 1).repeated(200) << false;
}

// nothing crashes, nothing is offered, and a file that is not ours stays as it was
void tst_History::unusableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keepsHistory);
    if (!content.isNull()) {
        QFile file(historyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStandardItemModel model;
    loadHistory(db, &model);
    QCOMPARE(model.rowCount(), 0);
    storeHistory(db, QStringLiteral("example.com"));
    ::clearHistory(db);
    storeHistory(db, QStringLiteral("example.org"));
    if (keepsHistory) {
        QCOMPARE(storedHistory(), QStringList{QStringLiteral("example.org")});
    } else {
        QFile file(historyPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

// Another browser that adds a row and holds the file's lock ("immediate": others may still read,
// "exclusive": nobody may) until `done` is released, then `linger` ms more; the caller waits for
// the thread and deletes it.
static QThread *anotherBrowser(const QString &lock, QSemaphore &done, int linger = 0)
{
    QSemaphore locked;
    QThread *other = QThread::create([&locked, &done, lock, linger] {
        {
            QSqlDatabase peer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
            peer.setDatabaseName(historyPath());
            peer.open();
            QSqlQuery query(peer);
            query.exec(QStringLiteral("begin ") + lock);
            query.exec(QStringLiteral("insert into address(url, created_date) values('peer', '')"));
            locked.release();
            done.tryAcquire(1, 10000);   // a test that failed before the release still ends
            QThread::msleep(linger);
            query.exec(QStringLiteral("commit"));
            peer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    });
    other->start();
    locked.acquire();
    return other;
}

// another browser holds the write lock for a while: the window's visit waits and is stored
void tst_History::waitsForAnotherBrowser()
{
    storeHistory(db, QStringLiteral("first"));
    QSemaphore done;
    // a bounded hold, on purpose: the window's thread meets the lock meanwhile, and a visit lost
    // to it would be missing
    QThread *other = anotherBrowser(QStringLiteral("immediate"), done, 200);
    window = new MainWindow(testSetup());
    QVERIFY(QMetaObject::invokeMethod(window, "saveWebAddress", Q_ARG(QString, "http://second")));
    done.release();
    endWindow();   // the window waits for its rows on the way out
    other->wait();
    delete other;
    QCOMPARE(storedHistory(), (QStringList{"first", "peer", "about:blank", "second"}));
}

// writes leave the window at once, yet reach the file in order and all of them
void tst_History::writerKeepsOrder()
{
    {
        HistoryThread writer(QStringLiteral("test"));
        for (int i = 0; i < 50; ++i)
            writer.store(QString::number(i));
        writer.clear();
        for (const char *url : {"c.org", "a.org", "c.org"})
            writer.store(QLatin1String(url));
    }
    QCOMPARE(storedHistory(), (QStringList{"c.org", "a.org", "c.org"}));
}

// the history is read off the window's thread, yet offered before the addresses of this run
void tst_History::windowOffersStoredFirst()
{
    for (const char *url : {"b.org", "a.org"})
        storeHistory(db, QLatin1String(url));
    window = new MainWindow(testSetup());
    QAbstractItemModel *offered = address()->completer()->model();
    QVERIFY(QMetaObject::invokeMethod(window, "saveWebAddress", Q_ARG(QString, "http://c.org")));
    QTRY_VERIFY(offered->rowCount() >= 4);
    QStringList texts;
    for (int row = 0; row < offered->rowCount(); ++row)
        texts << offered->index(row, 0).data().toString();
    QCOMPARE(texts.mid(0, 2), (QStringList{"b.org", "a.org"}));
    QVERIFY(texts.indexOf("c.org") > 1);
}

void tst_History::typedTextStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");   // what the resolved address would have stored differs
    //                                 typed                stored
    QTest::newRow("search words")   << "two words"       << "two words";
    QTest::newRow("trailing space") << "host "           << "host ";
    QTest::newRow("other scheme")   << "ftp://host/file" << "host/file";
    QTest::newRow("relative file")  << "page.html"       << "page.html";
}

// the visit is stored as typed, with the local time of day
void tst_History::typedTextStored()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // a zone far from UTC, so that a UTC time cannot pass for local time
    qputenv("TZ", "TESK-5:30");
    tzset();
    QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), 19800);
    QFile page(stateFolder() + QStringLiteral("/page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(stateFolder());
    QVERIFY(openWindow());
    address()->setText(typed);
    QTest::keyClick(address(), Qt::Key_Return);
    endWindow();
    QDir::setCurrent(previous);
    db.open();
    QSqlQuery query(QStringLiteral("select url, created_date from address where url != 'about:blank'"), db);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), stored);
    const QDateTime when = QDateTime::fromString(query.value(1).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(qAbs(when.secsTo(QDateTime::currentDateTime())) < 120, qPrintable(query.value(1).toString()));
    query = QSqlQuery();
    db.close();
}

void tst_History::completion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("offered");
    // the start of a stored address, in its own letter case, in a list under the field
    QTest::newRow("start")      << "exa"   << true;
    QTest::newRow("other case") << "Exa"   << false;
    QTest::newRow("middle")     << "ample" << false;
}

void tst_History::completion()
{
    QFETCH(QString, typed);
    QFETCH(bool, offered);
    QVERIFY(openWindow(testSetup(), true));
    QTRY_COMPARE(label()->text(), QStringLiteral("Done."));
    QVERIFY(QMetaObject::invokeMethod(window, "saveWebAddress", Q_ARG(QString, "http://example.com/")));
    address()->setFocus();
    QTest::keyClicks(address(), typed);
    QCOMPARE(address()->completer()->popup()->isVisible(), offered);
    QCOMPARE(address()->text(), typed);
}

void tst_History::keptSafe_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("kept");   // in the history and the completer
    QTest::newRow("password")         << QByteArray("/") << true;
    QTest::newRow("2,000 characters") << "/?" + QByteArray(1960, 'a') << true;
    QTest::newRow("3,000 characters") << "/?" + QByteArray(2960, 'a') << false;
}

// the page logs in and loads, yet its password and a flood of long addresses stay off the disk
void tst_History::keptSafe()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, kept);
    LocalServer server([](const SeenRequest &r) {
        return r.headers.value("authorization") == "Basic " + QByteArray("alice:S3cretPw").toBase64()
            ? LocalServer::response("<title>in</title>")
            : LocalServer::response("", "text/html", "401 Unauthorized", "WWW-Authenticate: Basic realm=\"r\"\r\n");
    });
    routeProxyTo(server.serverPort());
    const QString stored = QStringLiteral("alice@127.0.0.1:%1").arg(server.serverPort()) + path;
    QVERIFY(openWindow());
    address()->setText(QStringLiteral("http://alice:S3cretPw@127.0.0.1:%1").arg(server.serverPort()) + path);
    QTest::keyClick(address(), Qt::Key_Return);
    QCOMPARE(address()->text(), "http://" + stored);   // as requested
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("in"));
    QCOMPARE(server.requests.last().path, path);
    QCOMPARE(address()->text(), "http://" + stored);   // as reached
    QAbstractItemModel *offered = address()->completer()->model();
    QCOMPARE(offered->match(offered->index(0, 0), Qt::DisplayRole, stored, -1, Qt::MatchContains).size(), kept ? 2 : 0);
    QVERIFY(offered->match(offered->index(0, 0), Qt::DisplayRole, "S3cretPw", -1, Qt::MatchContains).isEmpty());
    endWindow();
    QFile file(historyPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("S3cretPw"));
    QCOMPARE(storedHistory().filter(stored).size(), kept ? 2 : 0);   // as typed and as reached
}

// a page that replaces itself 150 times keeps one row of its own; the user's link after it is stored
void tst_History::pagesOwnLoads()
{
    LocalServer server([](const SeenRequest &r) {
        const int n = r.path.mid(r.path.indexOf('=') + 1).toInt();   // "/loop?n=12"
        return LocalServer::response(r.path == "/next" ? "<title>next</title>"
            : n < 150 ? "<script>setTimeout(function () { location.replace('?n=" + QByteArray::number(n + 1) + "') }, 0)</script>"
                      : "<title>150</title><a href=/next style='position:fixed; width:100%; height:100%'>next</a>");
    });
    routeProxyTo(server.serverPort());
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), loop = host + "/loop";
    QVERIFY(openWindow());
    address()->setText(loop);
    QTest::keyClick(address(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("150"), 30000);
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("next"));
    endWindow();
    QCOMPARE(storedHistory().filter(host), (QStringList{loop, loop, loop + "?n=1", host + "/next"}));
}

void tst_History::clearHistory_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("Ok")     << int(QMessageBox::Ok)     << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
}

void tst_History::clearHistory()
{
    QFETCH(int, answer);
    QFETCH(bool, cleared);
    // the stored history reaches the window only after the box is answered
    storeHistory(db, QStringLiteral("old.org"));
    QSemaphore answered;
    QThread *other = anotherBrowser(QStringLiteral("exclusive"), answered);
    WindowSetup setup = testSetup();
    setup.labelHideDelay = 0;   // hidden at once, so that the clearing's own label shows
    window = new MainWindow(setup);
    QVERIFY(QMetaObject::invokeMethod(window, "saveWebAddress", Q_ARG(QString, "http://a.org")));
    QVERIFY(QMetaObject::invokeMethod(window, "saveWebAddress", Q_ARG(QString, "b.org")));
    QTRY_VERIFY(label()->isHidden());

    QString boxText, boxTitle;
    QMessageBox::StandardButton defaultAnswer = QMessageBox::NoButton;
    DialogAnswerer answerer([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        boxText = box->text();
        boxTitle = box->windowTitle();
        defaultAnswer = box->standardButton(box->defaultButton());
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    window->findChild<QAction *>("actionClear_History")->trigger();
    answered.release();
    QCOMPARE(boxText, QStringLiteral("Are you sure to delete all history?"));
    QCOMPARE(boxTitle, QStringLiteral("tesk"));
    QCOMPARE(defaultAnswer, QMessageBox::Cancel);

    QCOMPARE(!label()->isHidden(), cleared);
    if (cleared)
        QCOMPARE(label()->text(), QStringLiteral("Done."));

    // the completer offers exactly what is still stored, nothing read before the clearing
    other->wait();
    delete other;
    // the window's own read comes back before one asked for after it
    bool read = false;
    window->findChild<HistoryThread *>()->load(window, [&](QList<QStandardItem *> &) { read = true; });
    QTRY_VERIFY(read);
    const int offered = address()->completer()->model()->rowCount();
    endWindow();
    const QStringList stored = storedHistory();
    QCOMPARE(stored.isEmpty(), cleared);
    QCOMPARE(stored.contains("a.org") && stored.contains("b.org"), !cleared);
    QCOMPARE(offered, stored.size());
}

QTEST_MAIN(tst_History)
#include "tst_history.moc"
