// One real session of the browser under a real X server, driven by xdotool like a user.
// TESK_TEST_SCALE names the scale the server's density asks for (2 at 192 dpi; 1 if unset).
#include "testsupport.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// A fifth of a second of silence: PCM, 8 kHz, one channel, 8 bits, where 0x80 is the rest level.
static const QByteArray silenceWav = QByteArray::fromHex("524946466406000057415645666d74201000000001000100"
                                                         "401f0000401f0000010008006461746140060000")
    + QByteArray(1600, '\x80');

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void session();

private:
    QString xdotool(const QStringList &arguments);
    QString waitForWindow(const QString &title);
    QSize pixelSize(const QString &window);

    LocalServer server{[](const SeenRequest &r) {
        if (r.target.startsWith("http://tesk-browser.org"))
            return LocalServer::response("<html><body><h1>Tesk Browser</h1><p>version 3.0</p></body></html>");
        const QByteArray name = r.path.mid(1);
        if (name == "sound")   // the title changes once the sound can play; the engine files the database in its folder
            return LocalServer::response("<html><head><title>sound page</title></head><body><audio src='/silence.wav'"
                                         " preload='auto' oncanplay='document.title=\"sound can play\"'></audio><script>"
                                         "try { openDatabase('d', '1', 'd', 1000); } catch (e) {}</script></body></html>");
        if (name == "later")   // renamed by the page's timer once it has loaded and nothing redraws
            return LocalServer::response("<html><head><title>later page</title></head><body onload=\"setTimeout("
                                         "function () { document.title = 'renamed later' }, 500)\"></body></html>");
        if (name == "silence.wav")
            return LocalServer::response(silenceWav, "audio/wav");
        if (name == "mail")   // one mail link over the whole page
            return LocalServer::response("<html><head><title>mail page</title></head><body style='margin: 0'>"
                                         "<a href='mailto:me@example.com?subject=hi' style='display: block; "
                                         "height: 2000px'>write</a></body></html>");
        return LocalServer::response("<html><head><title>" + name + " page</title></head><body><p>"
                                     + name + "</p></body></html>");
    }};
};

void tst_EndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs xdotool");
}

QString tst_EndToEnd::xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// polls, so that our server keeps answering the browser meanwhile
QString tst_EndToEnd::waitForWindow(const QString &title)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        const QString id = xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                    QStringLiteral("^%1$").arg(QRegularExpression::escape(title))})
                               .section(QLatin1Char('\n'), 0, 0);
        if (!id.isEmpty())
            return id;
        QTest::qWait(100);
    }
    return QString();
}

QSize tst_EndToEnd::pixelSize(const QString &window)
{
    QSize size;
    const QStringList lines = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                                  .split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("WIDTH=")))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

// The frame and normal geometry that QWidget::saveGeometry put first in its record.
static QList<QRect> storedGeometry(const QByteArray &record)
{
    QDataStream in(record);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    in >> magic >> major >> minor >> frame >> normal;
    return {frame, normal};
}

void tst_EndToEnd::session()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString browser = dir.filePath(QStringLiteral("tesk"));
    QVERIFY(QFile::copy(QStringLiteral(TESK_EXECUTABLE), browser));

    // a home of its own, with a key in it, and a folder in /tmp to start in
    QTemporaryDir home, work;
    QFile key(home.filePath(QStringLiteral(".ssh/id_test")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".ssh")) && key.open(QIODevice::WriteOnly) && key.write("key") == 3 && key.flush());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        env.remove(QLatin1String(name));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("no_proxy"));
    env.remove(QStringLiteral("NO_PROXY"));
    // only the browser's own request may scale it, not a setting of whoever runs the test
    for (const char *name : {"QT_SCALE_FACTOR", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_DEVICE_PIXEL_RATIO", "QT_FONT_DPI"})
        env.remove(QLatin1String(name));
    // no GL driver: it is unloaded at exit, and the sanitizer run could not name what it leaves behind
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    env.insert(QStringLiteral("https_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    // the desktop's handler for mail links: a stand-in that writes down what it was given, in the
    // home folder, where only a program started outside the browser's hold can write
    const QString handed = home.filePath(QStringLiteral("handed.log"));
    QFile opener(dir.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")) && opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"$@\" >> '" + handed.toLocal8Bit() + "'\n");
    opener.close();
    opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    QProcess tesk;
    tesk.setProcessEnvironment(env);
    tesk.setProcessChannelMode(QProcess::ForwardedChannels);
    tesk.setWorkingDirectory(work.path());
    const QString first = QStringLiteral("127.0.0.1:%1/first").arg(server.serverPort());
    tesk.start(browser, {first});
    QVERIFY(tesk.waitForStarted());

    // the window title follows the page
    const QString window = waitForWindow(QStringLiteral("first page"));
    QVERIFY2(!window.isEmpty(), "the first page's title never reached the window");
    // the first-start size, in the desktop's units: twice the pixels on a 192 dpi screen
    const int scale = qMax(1, qEnvironmentVariableIntValue("TESK_TEST_SCALE"));
    QCOMPARE(pixelSize(window), QSize(999, 651) * scale);

    // Alt+D, the address as typed by hand, Enter
    const auto enter = [&](const QString &address) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+d")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("12"), address});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    };
    const QString second = QStringLiteral("127.0.0.1:%1/second").arg(server.serverPort());
    enter(second);
    QVERIFY2(!waitForWindow(QStringLiteral("second page")).isEmpty(), "the typed address did not load");

    enter(QStringLiteral("127.0.0.1:%1/later").arg(server.serverPort()));
    QVERIFY2(!waitForWindow(QStringLiteral("renamed later")).isEmpty(), "the page's timer did not rename the window");

    // a clicked mail link goes to the desktop, and the page stays
    enter(QStringLiteral("127.0.0.1:%1/mail").arg(server.serverPort()));
    QVERIFY2(!waitForWindow(QStringLiteral("mail page")).isEmpty(), "the mail page did not load");
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("400"),
             QStringLiteral("400"), QStringLiteral("click"), QStringLiteral("1")});
    // the question before another program starts: a key at once, or its letter, answers nothing;
    // a moment later the user moves from Cancel to Open
    const QString question = waitForWindow(QStringLiteral("tesk"));
    QVERIFY2(!question.isEmpty(), "no question before the mail program");
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
    xdotool({QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("alt+o")});
    QTest::qWait(1200);
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(handed), 10000);
    QFile log(handed);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("mailto:me@example.com?subject=hi\n"));
    QTest::qWait(300);   // bounded: a page that moved on would have by now
    QVERIFY(!waitForWindow(QStringLiteral("mail page")).isEmpty());

    // a sound made here plays as far as "can play", with no sound card on the machine
    enter(QStringLiteral("127.0.0.1:%1/sound").arg(server.serverPort()));
    QVERIFY2(!waitForWindow(QStringLiteral("sound can play")).isEmpty(), "the page's sound never became playable");

    // a key is not opened, and the user is told
    enter(key.fileName());
    QVERIFY2(!waitForWindow(QStringLiteral("Not opened: ") + key.fileName()).isEmpty(), "a key was opened");

    // the update check asks the project page, with its fixed User-Agent
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(server.requests.cbegin(), server.requests.cend(),
                                         [](const SeenRequest &r) { return r.target.startsWith("http://tesk-browser.org"); }),
                             10000);
    const SeenRequest check = *std::find_if(server.requests.cbegin(), server.requests.cend(),
                                            [](const SeenRequest &r) { return r.target.startsWith("http://tesk-browser.org"); });
    QCOMPARE(check.headers.value("user-agent"), browserUserAgent);

    // a place away from the corner, so that a position stored in pixels would show
    xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window,
             QString::number(200 * scale), QString::number(100 * scale)});

    // leave through the menu: "#" by its shortcut, then "Exit", the last entry
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
    // the menu is up once the browser shows a second window
    QTRY_VERIFY_WITH_TIMEOUT(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                      QStringLiteral("tesk")}).count(QLatin1Char('\n')) > 0, 10000);
    xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(tesk.state(), QProcess::NotRunning, 10000);
    QCOMPARE(tesk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tesk.exitCode(), 0);

    QSettings settings(dir.filePath(QStringLiteral("tesk.ini")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ui"));
    QStringList keys = settings.childKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"addressbar_visible", "getpost_visible", "main_geometry", "main_state", "zoom"}));
    QCOMPARE(settings.value(QStringLiteral("addressbar_visible")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("zoom")).toInt(), 0);
    // what a 96 dpi run writes, whatever the density: a next run on another screen restores it alike
    QCOMPARE(storedGeometry(settings.value(QStringLiteral("main_geometry")).toByteArray()),
             (QList<QRect>{QRect(200, 100, 999, 651), QRect(200, 100, 999, 651)}));

    QStringList stored;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("session"));
        db.setDatabaseName(dir.filePath(QStringLiteral("urls.db3")));
        QVERIFY(db.open());
        QSqlQuery query(QStringLiteral("select url, created_date from address"), db);
        while (query.next()) {
            stored << query.value(0).toString();
            QVERIFY(QDateTime::fromString(query.value(1).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("session"));
    // typed and reached, both times
    QCOMPARE(stored.count(first), 2);
    QCOMPARE(stored.count(second), 2);

    // nothing written in the home folder but by the handler and in the browser's cache, and
    // nothing where it started, though the engine and the sound server tried
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QVERIFY(QDir(work.path()).isEmpty(all));
    QStringList written;
    for (QDirIterator it(home.path(), all, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString path = it.next(); !path.startsWith(home.filePath(QStringLiteral(".cache"))))
            written << path;
    written.sort();
    QCOMPARE(written, (QStringList{home.filePath(QStringLiteral(".ssh")), key.fileName(), handed}));
}

QTEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
