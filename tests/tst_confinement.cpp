// The running browser's hold: the places it may use, the secret stores it never opens, what its helper hands on.
#include "confinement.h"
#include "desktophelper.h"

#include <QtTest>

class tst_Confinement : public QObject
{
    Q_OBJECT

private slots:
    void allowedPlaces_data();
    void allowedPlaces();
    void secretStore_data();
    void secretStore();
    void handedOn_data();
    void handedOn();
};

void tst_Confinement::allowedPlaces_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<unsigned>("access");   // 0: no place of its own
    const unsigned read = ListFolders | ReadFiles, change = read | ChangeFiles;
    //                                       path                          access
    QTest::newRow("root: listed")         << "/"                          << unsigned(ListFolders);
    QTest::newRow("system folder")        << "/usr"                       << (read | RunPrograms);
    QTest::newRow("other folder")         << "/etc"                       << read;
    QTest::newRow("temporary files")      << "/tmp"                       << read;
    QTest::newRow("devices")              << "/dev"                       << change;
    QTest::newRow("someone else's home")  << "/home/v"                    << read;
    QTest::newRow("home: listed")         << "/home/u"                    << unsigned(ListFolders);
    QTest::newRow("file in home")         << "/home/u/.bashrc"            << read;
    QTest::newRow("programs in home")     << "/home/u/.local/bin"         << read;
    QTest::newRow("keys")                 << "/home/u/.ssh"               << 0u;
    QTest::newRow("passwords file")       << "/home/u/.netrc"             << 0u;
    QTest::newRow("config: listed")       << "/home/u/.config"            << unsigned(ListFolders);
    QTest::newRow("config entry")         << "/home/u/.config/pulse"      << read;
    QTest::newRow("other browser")        << "/home/u/.config/chromium"   << 0u;
    QTest::newRow("keyrings")             << "/home/u/.local/share/keyrings" << 0u;
    QTest::newRow("browser's folder")     << "/home/u/.local/share/tesk"  << change;
    QTest::newRow("browser's cache")      << "/home/u/.cache/tesk"        << change;
    QTest::newRow("others' caches")       << "/home/u/.cache"             << read;
    QTest::newRow("dot entry read whole") << "/home/u/."                  << 0u;
}

void tst_Confinement::allowedPlaces()
{
    QFETCH(QString, path);
    QFETCH(unsigned, access);
    ConfinementFacts facts{QStringLiteral("/home/u"), QStringLiteral("/home/u/.local/share/tesk/"),
                           QStringLiteral("/home/u/.cache/tesk"), {}};
    facts.entries[QStringLiteral("/")] = QStringList{"bin", "dev", "etc", "home", "tmp", "usr"};
    facts.entries[QStringLiteral("/home")] = QStringList{"u", "v"};
    facts.entries[QStringLiteral("/home/u")] = QStringList{".", ".bashrc", ".cache", ".config", ".local", ".netrc", ".ssh"};
    facts.entries[QStringLiteral("/home/u/.config")] = QStringList{"chromium", "pulse"};
    facts.entries[QStringLiteral("/home/u/.local")] = QStringList{"bin", "share"};
    facts.entries[QStringLiteral("/home/u/.local/share")] = QStringList{"keyrings", "tesk"};
    const QVector<Place> places = ::allowedPlaces(facts);
    const auto place = std::find_if(places.cbegin(), places.cend(), [&](const Place &p) { return p.path == path; });
    QCOMPARE(place == places.cend() ? 0u : place->access, access);
}

void tst_Confinement::secretStore_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("secret");
    QTest::newRow("keys folder")        << "/home/u/.ssh"                             << true;
    QTest::newRow("key in it")          << "/home/u/.ssh/id_ed25519"                  << true;
    QTest::newRow("roundabout path")    << "/home/u/docs/../.gnupg/"                  << true;
    QTest::newRow("keyring")            << "/home/u/.local/share/keyrings/login.keyring" << true;
    QTest::newRow("other browser")      << "/home/u/.config/google-chrome/Default"    << true;
    QTest::newRow("similar name")       << "/home/u/.sshd"                            << false;
    QTest::newRow("folder around them") << "/home/u/.config"                          << false;
    QTest::newRow("not in home")        << "/home/u/docs/.ssh"                        << false;
}

void tst_Confinement::secretStore()
{
    QFETCH(QString, path);
    QFETCH(bool, secret);
    QCOMPARE(isSecretStore(path, QStringLiteral("/home/u")), secret);
}

void tst_Confinement::handedOn_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("handed");
    QTest::newRow("mail")         << QByteArray("mailto:me@example.com?subject=hi") << true;
    QTest::newRow("project page") << QByteArray("http://tesk-browser.org/")         << true;
    QTest::newRow("at the bound") << "x:" + QByteArray(HANDED_ADDRESS_MAX - 2, 'a') << true;
    QTest::newRow("over it")      << "x:" + QByteArray(HANDED_ADDRESS_MAX - 1, 'a') << false;
    QTest::newRow("local file")   << QByteArray("FILE:///home/u/run.desktop")       << false;
    QTest::newRow("script")       << QByteArray("javascript:alert(1)")              << false;
    QTest::newRow("an option")    << QByteArray("--help")                           << false;
    QTest::newRow("two lines")    << QByteArray("mailto:a\nfile:///x")              << false;
    QTest::newRow("a blank")      << QByteArray("mailto:a b")                       << false;
    QTest::newRow("scheme signs") << QByteArray("svn+ssh://host/repo")              << true;
    QTest::newRow("path as scheme") << QByteArray("/tmp/x:y")                       << false;
    QTest::newRow("odd scheme")   << QByteArray("a_b:x")                            << false;
    QTest::newRow("no scheme")    << QByteArray("/usr/bin/xterm")                   << false;
}

void tst_Confinement::handedOn()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, handed);
    QCOMPARE(mayHandOn(address), handed);
}

QTEST_APPLESS_MAIN(tst_Confinement)
#include "tst_confinement.moc"
