// Times the start-up history loading against a plain read of the same column, on a large history.
// Usage: history_load [rows]   (each measurement runs in a child process of its own, for a clean peak)
#include "history.h"

#include "procstatus.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <cstdio>

// Writes `rows` addresses into a new SQLite file under a connection named "create", so the default
// connection that measure opens in a child process is left free. Every insert runs inside one
// transaction and is committed once at the end.
static void createHistory(const QString &path, int rows)
{
    static const char *hosts[] = {"www.example.com", "news.example.org", "en.wikipedia.org", "github.com",
                                  "docs.qt.io", "stackoverflow.com", "mail.example.net", "shop.example.de"};
    static const char *paths[] = {"wiki/Article_", "questions/", "search?q=term+", "repo/issues/", "a/b/c/page-"};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery(QStringLiteral("create table address(url text, created_date text)"), db);
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into address(url, created_date) values(?, ?)"));
    for (int i = 0; i < rows; ++i) {
        // a mix of typed host names, reached addresses and search words, as a real history has
        QString url = QString::fromLatin1(hosts[(i * 7) % 8]);
        // Two rows in every three get a path. The number after it is computed in unsigned
        // arithmetic, so a large i wraps instead of overflowing.
        if (i % 3)
            url += QLatin1Char('/') + QLatin1String(paths[i % 5]) + QString::number(i * 2654435761u % 1000003);
        // Every eleventh row is replaced outright by search words, dropping any host and path
        // built above. Row 0 is one of these.
        if (i % 11 == 0)
            url = QStringLiteral("tesk browser %1").arg(i);
        insert.addBindValue(url);
        // Month runs 1 to 12 and day 1 to 28, each padded to two digits with zeros.
        insert.addBindValue(QStringLiteral("2026-%1-%2 12:34:56").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        insert.exec();
    }
    db.commit();
    db.close();
}

// one measurement in this process: prints "<ms> <peak KiB> <rows>"
static int measure(const QString &what, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    // VmHWM is a high-water mark, so the printed difference is only how far this measurement
    // pushed the peak above what the process had already reached.
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    QStandardItemModel model;
    QStringList plain;
    if (what == QLatin1String("browser")) {
        loadHistory(db, &model);
        rows = model.rowCount();
    } else if (what == QLatin1String("insert")) {
        // the one part of loading that runs on the window's thread
        QList<QStandardItem *> items = readHistory(db);
        // The clock restarts after readHistory, so only the insertion into the model is timed. The
        // printed peak still includes the read.
        timer.restart();
        model.invisibleRootItem()->insertRows(0, items);
        rows = model.rowCount();
    } else if (what == QLatin1String("plain")) {
        db.open();
        QSqlQuery query(db);
        // Forward-only lets the driver drop rows once they are passed instead of keeping them for
        // scrolling back.
        query.setForwardOnly(true);
        query.exec(QStringLiteral("select url from address"));
        while (query.next())
            plain.append(query.value(0).toString());
        db.close();
        rows = plain.size();
    } else if (what == QLatin1String("naive")) {
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("select * from address"));
        while (query.next())
            model.appendRow(new QStandardItem(query.record().value(QStringLiteral("url")).toString()));
        db.close();
        rows = model.rowCount();
    } else if (what == QLatin1String("complete")) {
        loadHistory(db, &model);
        QCompleter completer(&model);
        // Restarted after the history is loaded, so only matching the three-letter prefix is
        // timed.
        timer.restart();
        completer.setCompletionPrefix(QStringLiteral("doc"));
        rows = completer.completionCount();
    }
    const qint64 ms = timer.elapsed();
    // run in the parent parses exactly this line, splitting it on spaces.
    std::printf("%lld %ld %d\n", static_cast<long long>(ms), peakKiB() - before, rows);
    return 0;
}

struct Figures
{
    double ms = 0;
    long peak = 0;
    int rows = 0;
};

// Runs this same program again with "--measure", waiting as long as it takes. A field missing from
// the child's output reads as 0.
static Figures run(const QString &what, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), what, path});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toLong(), parts.value(2).toInt()};
}

int main(int argc, char *argv[])
{
    // Only the exact form "program --measure what path" takes the measuring path. Anything else
    // builds a history and drives the children.
    if (argc == 4 && QByteArray(argv[1]) == "--measure") {
        QCoreApplication app(argc, argv);
        return measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("urls.db3"));
    createHistory(path, rows);
    std::printf("history of %d addresses, %lld bytes\n", rows, static_cast<long long>(QFile(path).size()));

    // best of three for the times; the peak is the same each run
    auto best = [&](const QString &what) {
        // Three runs; the fastest by ms is kept, along with its own peak and row count.
        Figures f = run(what, path);
        for (int i = 0; i < 2; ++i) {
            const Figures again = run(what, path);
            if (again.ms < f.ms)
                f = again;
        }
        return f;
    };
    const Figures browser = best(QStringLiteral("browser"));
    const Figures insert = best(QStringLiteral("insert"));
    const Figures plain = best(QStringLiteral("plain"));
    const Figures naive = best(QStringLiteral("naive"));
    const Figures complete = best(QStringLiteral("complete"));
    std::printf("browser loading      %8.0f ms  peak +%ld KiB  (%d rows)\n", browser.ms, browser.peak, browser.rows);
    std::printf("  on the window's thread %4.0f ms  (the rest runs on the history thread)\n", insert.ms);
    std::printf("plain column read    %8.0f ms  peak +%ld KiB  (%d rows)\n", plain.ms, plain.peak, plain.rows);
    std::printf("record() per row     %8.0f ms  peak +%ld KiB  (%d rows)\n", naive.ms, naive.peak, naive.rows);
    std::printf("completer, 3 letters %8.0f ms  (%d matches)\n", complete.ms, complete.rows);
    // qMax(1.0, …) keeps a run that rounds to 0 ms from dividing by zero.
    std::printf("speed-up over record() per row %.1f\n", naive.ms / qMax(1.0, browser.ms));
    std::printf("ratio %.1f\n", browser.ms / qMax(1.0, plain.ms));
    return 0;
}
