// Address resolution: which text becomes which address.
#include "address.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

class tst_Address : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void realFiles_data();
    void realFiles();
};

static const QString searchKeys = QStringLiteral("&ie=utf-8&oe=utf-8&aq=t&rls=tesk&client=tesk");

void tst_Address::resolve_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");   // the text the address is parsed from
    const QString search = QStringLiteral("https://www.google.com/search?q=");
    //                                           typed                             expected
    QTest::newRow("bare host")                << "example.com"                  << "http://example.com";
    QTest::newRow("host, port and path")      << "localhost:8080/a/b?x=1"       << "http://localhost:8080/a/b?x=1";
    QTest::newRow("single word")              << "intranet"                     << "http://intranet";
    QTest::newRow("full http address")        << "http://example.com/p?q=1"     << "http://example.com/p?q=1";
    QTest::newRow("full https address")       << "https://example.com/"         << "https://example.com/";
    QTest::newRow("http inside a query")      << "example.com/?u=http://x.org"  << "example.com/?u=http://x.org";
    QTest::newRow("ftp scheme")               << "ftp://host/file"              << "ftp://host/file";
    QTest::newRow("upper-case ftp")           << "FTP://files.test/"            << "ftp://files.test/";
    QTest::newRow("about scheme")             << "about:blank"                  << "http://about:blank";
    QTest::newRow("mailto scheme")            << "mailto:me@example.com"        << "http://mailto:me@example.com";
    QTest::newRow("upper-case scheme")        << "HTTP://alice:s3cr3t2@bank.test/" << "http://alice:s3cr3t2@bank.test/";
    QTest::newRow("mixed-case scheme")        << "Https://example.com"          << "https://example.com";
    QTest::newRow("upper-case, inside")       << "example.com/?u=HTTP://x.org"  << "http://example.com/?u=HTTP://x.org";
    QTest::newRow("two words")                << "tesk browser"                 << search + "tesk+browser" + searchKeys;
    QTest::newRow("trailing space")           << "example.com "                 << search + "example.com+" + searchKeys;
    QTest::newRow("typed plus")               << "c++ tips"                     << search + "c%2B%2B+tips" + searchKeys;
    QTest::newRow("ampersand and hash")       << "c++ & c# tips"                << search + "c%2B%2B+%26+c%23+tips" + searchKeys;
    QTest::newRow("percent sign")             << "ten %25 off"                  << search + "ten+%2525+off" + searchKeys;
    QTest::newRow("non-ASCII words")          << "straße café"                  << search + "straße+café" + searchKeys;
    QTest::newRow("two spaces in a row")      << "a  b"                         << search + "a++b" + searchKeys;
    QTest::newRow("full address with space")  << "http://a.org/x y"             << search + "http%3A%2F%2Fa.org%2Fx+y" + searchKeys;
    QTest::newRow("file prefix in a query")   << "see file:///etc"              << search + "see+%2Fetc" + searchKeys;
    QTest::newRow("known file")               << "/srv/page.html"               << "file:///srv/page.html";
    QTest::newRow("known file, file prefix")  << "file:///srv/page.html"        << "file:///srv/page.html";
    QTest::newRow("known file with spaces")   << "/srv/my page.html"            << "file:///srv/my page.html";
    QTest::newRow("percent-encoded file")     << "file:///srv/my%20page.html"   << "file:///srv/my page.html";
    QTest::newRow("unknown encoded file")     << "file:///srv/no%20such.html"   << "file:///srv/no%20such.html";
    QTest::newRow("file with anchor")         << "file:///srv/page.html#dict"   << "file:///srv/page.html#dict";
    QTest::newRow("file with query")          << "file:///srv/page.html?q=dict" << "file:///srv/page.html?q=dict";
    QTest::newRow("file, query and anchor")   << "file:///srv/page.html?q=a#b"  << "file:///srv/page.html?q=a#b";
    QTest::newRow("encoded file with anchor") << "file:///srv/my%20page.html#x" << "file:///srv/my%20page.html#x";
    QTest::newRow("unknown file with anchor") << "file:///srv/no.html#x"        << "file:///srv/no.html#x";   // a file address, found or not
    QTest::newRow("other-case file prefix")   << "FILE:///srv/page.html"        << "file:///srv/page.html";
    QTest::newRow("other-case, encoded file") << "File:///srv/my%20page.html"   << "file:///srv/my page.html";
    QTest::newRow("empty text")               << ""                             << "http://";
}

void tst_Address::resolve()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const QSet<QString> known{QStringLiteral("/srv/page.html"), QStringLiteral("/srv/my page.html")};
    const QUrl url = resolveAddress(typed, [&](const QString &path) { return known.contains(path); });
    QCOMPARE(url, QUrl(expected, QUrl::TolerantMode));
    // the field shows a search as written above: a typed "+", "&" or "#" stays encoded
    if (url.host() == SEARCH_HOST)
        QCOMPARE(shownAddress(url), expected);
}

void tst_Address::realFiles_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedPath");
    QTest::newRow("absolute file")   << "%1/page.html"          << "%1/page.html";
    QTest::newRow("file prefix")     << "file://%1/page.html"   << "%1/page.html";
    QTest::newRow("directory")       << "%1/sub"                << "%1/sub";
    QTest::newRow("relative file")   << "page.html"             << "%1/page.html";
}

// a path that exists opens as a local file, before any other rule
void tst_Address::realFiles()
{
    QFETCH(QString, typed);
    QFETCH(QString, expectedPath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QFile page(root + QStringLiteral("/page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root);
    const QUrl url = resolveAddress(typed.arg(root));
    QDir::setCurrent(previous);
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), expectedPath.arg(root));
}

QTEST_APPLESS_MAIN(tst_Address)
#include "tst_address.moc"
