// A local folder's listing: what it shows and in which order, who is shown it; a reply stopped
// early; which local files a page may load.
#include "pagenetworkaccess.h"
#include "directorylisting.h"
#include "directorylistingreply.h"
#include "pagepolicy.h"

#include <QLocalServer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class tst_DirectoryListing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entriesInOrder();
    void entryDetails();
    void heading_data();
    void heading();
    void unreadableFolder();
    void ownNavigation_data();
    void ownNavigation();
    void abortedReply();
    void localAccess_data();
    void localAccess();
    void streamedListing();

private:
    QTemporaryDir dir;
    QString root;
};

// the text of each link, in page order
static QStringList linkTexts(const QByteArray &html)
{
    QStringList texts;
    static const QRegularExpression anchor(QStringLiteral("<a [^>]*>([^<]*)</a>"));
    auto it = anchor.globalMatch(QString::fromUtf8(html));
    while (it.hasNext())
        texts << it.next().captured(1);
    return texts;
}

static void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void tst_DirectoryListing::initTestCase()
{
    // a zone of its own quarter hour: local time cannot pass for UTC
    qputenv("TZ", "NPT-5:45");
    tzset();
    QLocale::setDefault(QLocale::c());
    QVERIFY(dir.isValid());
    root = QFileInfo(dir.path()).canonicalFilePath();
}

void tst_DirectoryListing::entriesInOrder()
{
    const QString folder = root + QStringLiteral("/order");
    for (const char *sub : {"order/b-folder", "order/A-folder"})
        QVERIFY(QDir(root).mkpath(QLatin1String(sub)));
    for (const char *name : {"c.txt", "B.txt", ".hidden", "a.txt"})
        touch(folder + QLatin1Char('/') + QLatin1String(name));
    QCOMPARE(linkTexts(directoryListing(folder)),
             (QStringList{"Parent folder", "A-folder/", "b-folder/", ".hidden", "a.txt", "B.txt", "c.txt"}));
}

void tst_DirectoryListing::entryDetails()
{
    const QString folder = root + QStringLiteral("/details");
    QVERIFY(QDir(root).mkpath(QStringLiteral("details")));
    QFile file(folder + QStringLiteral("/three.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.flush();
    // 2023-11-14 22:13:20 UTC
    QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), QFileDevice::FileModificationTime));
    file.close();
    QLocalServer socket;   // checked below, where there are sockets
    socket.listen(folder + QStringLiteral("/socket"));
    const QString html = QString::fromUtf8(directoryListing(folder));
    const QRegularExpression row(QStringLiteral("<tr>.*three\\.txt.*</tr>"));
    const QString found = row.match(html).captured();
    QVERIFY2(found.contains(QLatin1String(">3 bytes<")), qPrintable(found));
    QVERIFY2(found.contains(QLatin1String(">2023-11-15 03:58<")), qPrintable(found));
#ifdef Q_OS_UNIX
    // a special file, never opened, is named for what it is where a file's size stands
    QVERIFY2(html.contains(QLatin1String(">socket</a></td><td class=\"size\">socket<")), qPrintable(html));
    QCOMPARE(specialFileKind(QStringLiteral("/dev/null")), QStringLiteral("device"));
#endif
}

void tst_DirectoryListing::heading_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("parent");
    //                                 path            title                              parent
    QTest::newRow("folder")         << "%1/h"        << "Index of %1/h/"                  << true;
    QTest::newRow("markup in name") << "%1/<b>&amp;" << "Index of %1/&lt;b&gt;&amp;amp;/" << true;
    QTest::newRow("root")           << "/"           << "Index of /"                      << false;
}

// the title names the folder as text, and there is a way up unless at the top
void tst_DirectoryListing::heading()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(bool, parent);
    path.replace(QLatin1String("%1"), root);
    QVERIFY(QDir().mkpath(path));
    const QByteArray html = directoryListing(path);
    QVERIFY2(html.contains("<title>" + title.replace(QLatin1String("%1"), root).toUtf8() + "</title>"), html.left(300).constData());
    QCOMPARE(linkTexts(html).contains(QStringLiteral("Parent folder")), parent);
}

void tst_DirectoryListing::unreadableFolder()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
#endif
        QSKIP("needs a folder this user cannot read: run as another user than root");
    const QString folder = root + QStringLiteral("/closed");
    QVERIFY(QDir(root).mkpath(QStringLiteral("closed")));
    touch(folder + QStringLiteral("/secret.txt"));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
    const QByteArray html = directoryListing(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(html.contains("This folder cannot be read."));
    QVERIFY(!html.contains("secret.txt"));
}

void tst_DirectoryListing::ownNavigation_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("listed");
    // accept: the page lets the main frame go; start: its load begins; get: a request, listed or not
    //                                                 events                                        listed
    QTest::newRow("the window's own load")          << "accept a, start a, get a"                 << "1";
    QTest::newRow("the page stayed")                << "accept a, get a, get a"                   << "00";
    QTest::newRow("a second request")               << "accept a, start a, get a, get a"          << "10";
    QTest::newRow("a load the page never accepted") << "accept a, start a, get a, start a, get a" << "10";
    QTest::newRow("another load started")           << "accept a, start b, get a"                 << "0";
    QTest::newRow("another request first")          << "accept a, start a, get b, get a"          << "00";
}

// only the main frame's own load of the address the page accepted is shown a listing, once
void tst_DirectoryListing::ownNavigation()
{
    QFETCH(QString, events);
    QFETCH(QString, listed);
    OwnNavigation navigation;
    QString seen;
    for (const QString &event : events.split(QStringLiteral(", "))) {
        const QUrl url = QUrl::fromLocalFile(QLatin1Char('/') + event.back());
        if (event.startsWith(QLatin1String("accept")))
            navigation.accept(url);
        else if (event.startsWith(QLatin1String("start")))
            navigation.start(url);
        else
            seen += QLatin1Char(navigation.spend(url) ? '1' : '0');
    }
    QCOMPARE(seen, listed);
}

// a reply stopped before the event loop delivers it ends once, with nothing to read
void tst_DirectoryListing::abortedReply()
{
    QNetworkReply *reply = new GeneratedReply(QNetworkRequest(QUrl::fromLocalFile(root)), directoryListing(root));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QSignalSpy readyRead(reply, &QNetworkReply::readyRead);
    reply->abort();
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(readyRead.count(), 0);
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QCOMPARE(reply->readAll(), QByteArray());
    delete reply;
}

void tst_DirectoryListing::localAccess_data()
{
    QTest::addColumn<QString>("path");      // as asked for, and where its links lead when elsewhere
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("usersOwn");
    QTest::addColumn<QString>("verdict");   // whether it loads; "live": read at once, never waited on
    //                                  path -> real path                          size      own      verdict
    QTest::newRow("picture")         << "/home/u/p/a.png"                       << 9LL    << false << "load";
    QTest::newRow("empty script")    << "/home/u/p/a.js"                        << 0LL    << false << "load live";
    QTest::newRow("dot segments")    << "/home/u/./p/../a.png -> /home/u/a.png" << 9LL    << false << "load";
    QTest::newRow("hidden file")     << "/home/u/.secret.js"                    << 9LL    << false << "refused";
    QTest::newRow("hidden folder")   << "/home/u/.ssh/id_rsa"                   << 9LL    << false << "refused";
    QTest::newRow("link to hidden")  << "/home/u/notes -> /home/u/.ssh/id_rsa"  << 9LL    << false << "refused";
    QTest::newRow("hidden link")     << "/home/u/.notes -> /home/u/notes"       << 9LL    << false << "refused";
    QTest::newRow("our history")     << "/opt/tesk/urls.db3"                    << 9LL    << false << "refused";
    QTest::newRow("our folder")      << "/opt/tesk"                             << 9LL    << false << "refused";
    QTest::newRow("link to ours")    << "/tmp/db -> /opt/tesk/tesk.ini"         << 9LL    << false << "refused";
    QTest::newRow("next to ours")    << "/opt/tesk2/a.png"                      << 9LL    << false << "load";
    QTest::newRow("kernel log")      << "/tmp/kmsg.txt -> /proc/kmsg"           << 0LL    << false << "refused live";
    QTest::newRow("system's")        << "/sys/power/state"                      << 4096LL << false << "refused live";
    QTest::newRow("device")          << "/dev/zero"                             << 0LL    << false << "refused live";
    QTest::newRow("like /proc")      << "/process/a.png"                        << 9LL    << false << "load";
    QTest::newRow("typed, hidden")   << "/home/u/.bashrc"                       << 9LL    << true  << "load";
    QTest::newRow("typed, ours")     << "/opt/tesk/tesk.ini"                    << 9LL    << true  << "load";
    QTest::newRow("typed, system's") << "/proc/cpuinfo"                         << 0LL    << true  << "load live";
}

// a page loads nothing hidden, nothing of the browser's own and nothing the system makes up;
// what the system makes up is read without waiting on it
void tst_DirectoryListing::localAccess()
{
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFETCH(bool, usersOwn);
    QFETCH(QString, verdict);
    const QString realPath = path.section(QStringLiteral(" -> "), -1);
    const bool loads = pageMayLoadLocalFile(path.section(QStringLiteral(" -> "), 0, 0), realPath, QStringLiteral("/opt/tesk"), usersOwn);
    QCOMPARE(QLatin1String(loads ? "load" : "refused") + QLatin1String(isLiveFile(realPath, size) ? " live" : ""), verdict);
}

// a large folder is listed off the window's thread and comes in pieces: all of it, in order, once
void tst_DirectoryListing::streamedListing()
{
    const QString folder = root + QStringLiteral("/many");
    QVERIFY(QDir(root).mkpath(QStringLiteral("many")));
    for (int i = 0; i < 2500; ++i)
        touch(folder + QStringLiteral("/f%1").arg(i));
    DirectoryListingReply reply(QNetworkRequest(QUrl::fromLocalFile(folder)), folder);
    QSignalSpy finished(&reply, &QNetworkReply::finished);
    QByteArray html;
    int pieces = 0;
    connect(&reply, &QIODevice::readyRead, this, [&] { html += reply.readAll(), ++pieces; });
    QVERIFY(finished.wait(20000));
    QCOMPARE(html + reply.readAll(), directoryListing(folder));
    QVERIFY(pieces > 1);
    QCOMPARE(finished.count(), 1);
}

QTEST_GUILESS_MAIN(tst_DirectoryListing)
#include "tst_directorylisting.moc"
