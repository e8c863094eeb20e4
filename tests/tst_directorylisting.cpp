// A local folder's listing: what it shows and in which order; a reply stopped early.
#include "directoryaccess.h"
#include "directorylisting.h"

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
    void abortedReply();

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
    const QString html = QString::fromUtf8(directoryListing(folder));
    const QRegularExpression row(QStringLiteral("<tr>.*three\\.txt.*</tr>"));
    const QString found = row.match(html).captured();
    QVERIFY2(found.contains(QLatin1String(">3 bytes<")), qPrintable(found));
    QVERIFY2(found.contains(QLatin1String(">2023-11-15 03:58<")), qPrintable(found));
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

// a reply stopped before the event loop delivers it ends once, with nothing to read
void tst_DirectoryListing::abortedReply()
{
    DirectoryAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromLocalFile(root)));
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

QTEST_GUILESS_MAIN(tst_DirectoryListing)
#include "tst_directorylisting.moc"
