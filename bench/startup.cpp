// Times the browser's start until a small local page has loaded, and its peak memory then,
// against a bare web view doing the same; the two take turns, each in a fresh directory.
// Usage: startup [runs] [--display] [--verbose] [--tesk path] [--bare path]
#include "procstatus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#ifndef TESK_PATH
// With no path built in, --tesk must be given, or the empty path fails the executable check in
// main.
#define TESK_PATH ""
#endif
#ifndef BARE_WEBVIEW_PATH
#define BARE_WEBVIEW_PATH ""
#endif

// a child that has not loaded the page by then is counted as failed
static const int runTimeoutMs = 60000;

// processor time of all of a process's threads so far, in ms: steadier than the wall clock
static double cpuMs(qint64 pid)
{
    // The first field of each thread's schedstat is its time on the processor in nanoseconds.
    // These are summed over every thread listed; a thread whose file cannot be opened is skipped.
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// Serves the test page, takes the page's "loaded" call, and stands in as the children's proxy,
// so every request they make, the browser's update check included, stays on this machine.
class PageServer
{
public:
    bool listen()
    {
        // Each connection gets its own buffer, shared by pointer with its readyRead handler, so
        // bytes left over from one read stay for the next. A socket deletes itself once it
        // disconnects.
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto pending = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    pending->append(socket->readAll());
                    serve(socket, *pending);
                });
            }
        });
        // Listens on the loopback address only, on any free port.
        return server.listen(QHostAddress::LocalHost);
    }

    // Used as both the page origin and the children's proxy address.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    // The run number in the path comes back in the page's marker as /loaded/<run>.
    QString pageAddress(int run) const { return origin() + QStringLiteral("/start/%1").arg(run); }

    // called as the marker of a run arrives, before it is answered
    std::function<void(int run)> markerArrived;
    // runOnce resets these counters to zero before each child starts.
    int requests = 0;
    int proxiedRequests = 0;

private:
    void serve(QTcpSocket *socket, QByteArray &pending)
    {
        // a kept-alive connection may carry several requests, and a request may come in pieces
        for (;;) {
            // Nothing is handled until the whole head has arrived.
            const int headEnd = pending.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> lines = pending.left(headEnd).split('\n');
            int bodyLength = 0;
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("content-length:"))
                    bodyLength = line.mid(15).trimmed().toInt();
            // The body is not complete yet; the rest arrives with a later readyRead.
            if (pending.size() < headEnd + 4 + bodyLength)
                return;
            // The request is removed before it is answered, so the loop goes on with whatever
            // follows it in the buffer.
            pending.remove(0, headEnd + 4 + bodyLength);

            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            const QByteArray method = requestLine.value(0);
            const QByteArray target = requestLine.value(1);
            ++requests;
            // CONNECT is how a client asks the proxy for a tunnel to a secure address. Here it is
            // refused with 502 and the connection is closed.
            if (method == "CONNECT") {
                // no tunnels: a secure request has nowhere to go here
                socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            // a proxy request names the whole address, a direct one only the path
            if (!target.startsWith('/'))
                ++proxiedRequests;
            const QString path = QUrl(QString::fromLatin1(target), QUrl::TolerantMode).path();
            respond(socket, path);
        }
    }

    void respond(QTcpSocket *socket, const QString &path)
    {
        QByteArray status = "200 OK";
        QByteArray body;
        if (path.startsWith(QLatin1String("/start/"))) {
            const QByteArray run = path.mid(7).toLatin1();
            // When the page loads it sends a request to /loaded/<run>, and that request is what
            // ends the timing.
            body = "<!DOCTYPE html>\n<html><head><title>Start-up " + run + "</title></head>\n"
                   "<body onload=\"var r = new XMLHttpRequest(); r.open('GET', '/loaded/" + run + "'); r.send();\">\n"
                   "<h1>Start-up " + run + "</h1><p>A small local page.</p>\n</body></html>\n";
        } else if (path.startsWith(QLatin1String("/loaded/"))) {
            // The callback runs before the 204 is written, so the clock stops when the request
            // arrives, not when it is answered.
            if (markerArrived)
                markerArrived(path.mid(8).toInt());
            status = "204 No Content";
        } else {
            body = "<html><body>Tesk start-up benchmark</body></html>\n";
        }
        // Content-Length is always sent, so a kept-alive connection can carry the next response.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QTcpServer server;
};

// A value of -1 means not measured. An empty failure means the run succeeded.
struct Sample
{
    qint64 ms = -1;
    long peakKiB = -1;
    double cpuMs = -1;
    int requests = 0;
    int proxiedRequests = 0;
    QString failure;
};

// One cold start: a fresh copy of the program in a new directory, timed from the start of the
// process until the page's marker arrives, when its peak memory is read; then it is ended.
static Sample runOnce(const QString &program, int run, PageServer &server,
                      const QProcessEnvironment &environment, bool verbose)
{
    Sample sample;
    QTemporaryDir dir;
    // Each run starts a copy of the program in a new directory, which also serves as its working
    // directory.
    const QString copy = dir.filePath(QFileInfo(program).fileName());
    if (!dir.isValid() || !QFile::copy(program, copy)) {
        sample.failure = QStringLiteral("cannot copy %1").arg(program);
        return sample;
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(dir.path());
    if (verbose) {
        child.setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        // Without --verbose, the children's output is discarded.
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
    }

    QEventLoop loop;
    QElapsedTimer clock;
    server.requests = 0;
    server.proxiedRequests = 0;
    server.markerArrived = [&](int marked) {
        // a late call from an earlier child does not end this run
        if (marked != run || sample.ms >= 0)
            return;
        sample.ms = clock.elapsed();
        // The peak and processor time are read while the child is still running, at the moment its
        // marker arrives.
        sample.peakKiB = peakKiB(QString::number(child.processId()));
        sample.cpuMs = cpuMs(child.processId());
        loop.quit();
    };
    // Finishing before the marker counts as a failure. Once the marker is in, the disconnect below
    // keeps the kill from reaching this handler.
    QObject::connect(&child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&] {
        sample.failure = QStringLiteral("ended before the page loaded (exit code %1)").arg(child.exitCode());
        loop.quit();
    });
    QObject::connect(&child, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // Only a failed start ends the wait. Any other error is left to the finished handler or
        // the timeout.
        if (error == QProcess::FailedToStart) {
            sample.failure = QStringLiteral("failed to start");
            loop.quit();
        }
    });
    // The timer's context is the loop, so the timer is dropped when runOnce returns and cannot end
    // a later run.
    QTimer::singleShot(runTimeoutMs, &loop, [&] {
        sample.failure = QStringLiteral("no page load within %1 s").arg(runTimeoutMs / 1000);
        loop.quit();
    });

    clock.start();
    child.start(copy, {server.pageAddress(run)});
    loop.exec();
    // Cleared so a late marker cannot call into this run's locals after they are gone.
    server.markerArrived = nullptr;
    sample.requests = server.requests;
    sample.proxiedRequests = server.proxiedRequests;

    // Disconnects the handlers first, so the kill below does not record a failure.
    QObject::disconnect(&child, nullptr, &loop, nullptr);
    if (child.state() != QProcess::NotRunning) {
        // The child is killed and waited for, so it is gone before the next run starts.
        child.kill();
        child.waitForFinished(-1);
    }
    // A measured time wins over any failure recorded later in the same wait.
    if (sample.ms >= 0)
        sample.failure.clear();
    return sample;
}

// Sorts a copy of the values. With an even count it averages the middle two: {3, 1, 4, 2} sorts to
// 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5. main only calls it on non-empty lists.
template<typename T>
static double median(QVector<T> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Cold start of tesk until a local page has loaded, against a bare web view."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("runs"), QStringLiteral("Runs of each program (default 10)."));
    const QCommandLineOption displayOption(QStringLiteral("display"),
        QStringLiteral("Run the children on the X display in DISPLAY instead of offscreen."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Show the children's output."));
    const QCommandLineOption teskOption(QStringLiteral("tesk"), QStringLiteral("The browser executable."),
        QStringLiteral("path"), QStringLiteral(TESK_PATH));
    const QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("The bare web view executable."),
        QStringLiteral("path"), QStringLiteral(BARE_WEBVIEW_PATH));
    parser.addOptions({displayOption, verboseOption, teskOption, bareOption});
    parser.process(app);

    bool ok = true;
    // A count that is not a number sets ok to false, and zero or less is refused as well.
    const int runs = parser.positionalArguments().isEmpty() ? 10 : parser.positionalArguments().at(0).toInt(&ok);
    if (!ok || runs < 1) {
        std::fprintf(stderr, "runs must be a positive number\n");
        return 2;
    }
    const bool onDisplay = parser.isSet(displayOption);
    if (onDisplay && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "--display needs DISPLAY to be set\n");
        return 2;
    }
    // Index 0 is the browser and index 1 the bare view, matching names and the per-program arrays
    // below.
    const QString programs[] = {parser.value(teskOption), parser.value(bareOption)};
    const char *names[] = {"tesk", "bare_webview"};
    for (const QString &program : programs) {
        if (!QFileInfo(program).isExecutable()) {
            std::fprintf(stderr, "not an executable: \"%s\" (see --help)\n", qPrintable(program));
            return 2;
        }
    }

    PageServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both proxy variables point at the server, so every request stays on this machine. The
    // no_proxy variables are removed so no host can bypass the proxy.
    environment.insert(QStringLiteral("http_proxy"), server.origin());
    environment.insert(QStringLiteral("https_proxy"), server.origin());
    environment.remove(QStringLiteral("no_proxy"));
    environment.remove(QStringLiteral("NO_PROXY"));
    // With --display, removing the variable lets the children use their default platform.
    // Otherwise they run offscreen.
    if (onDisplay)
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::printf("start-up until a local page has loaded, %d runs each, %s, proxy %s\n", runs,
                onDisplay ? qPrintable(QStringLiteral("display ") + qEnvironmentVariable("DISPLAY")) : "offscreen",
                qPrintable(server.origin()));
    std::printf("%-4s %-13s %8s %8s %10s %9s\n", "run", "program", "ms", "cpu ms", "peak KiB", "requests");
    std::fflush(stdout);

    QVector<qint64> times[2];
    QVector<long> peaks[2];
    QVector<double> cpus[2];
    int failures = 0;
    for (int run = 1; run <= runs; ++run) {
        for (int p = 0; p < 2; ++p) {
            // each child has a run number of its own, so a straggler cannot end a later run
            const Sample sample = runOnce(programs[p], run * 2 + p, server, environment, parser.isSet(verboseOption));
            if (!sample.failure.isEmpty()) {
                ++failures;
                std::printf("%-4d %-13s failed: %s\n", run, names[p], qPrintable(sample.failure));
            } else {
                times[p].append(sample.ms);
                peaks[p].append(sample.peakKiB);
                cpus[p].append(sample.cpuMs);
                std::printf("%-4d %-13s %8lld %8.1f %10ld %4d (%d via proxy)\n", run, names[p],
                            static_cast<long long>(sample.ms), sample.cpuMs, sample.peakKiB, sample.requests,
                            sample.proxiedRequests);
            }
            std::fflush(stdout);
        }
    }

    // A median needs at least one complete run of each program.
    if (times[0].isEmpty() || times[1].isEmpty()) {
        std::printf("no complete runs of %s\n", times[0].isEmpty() ? names[0] : names[1]);
        return 1;
    }
    double medianMs[2];
    double medianKiB[2];
    double medianCpu[2];
    for (int p = 0; p < 2; ++p) {
        medianMs[p] = median(times[p]);
        medianKiB[p] = median(peaks[p]);
        medianCpu[p] = median(cpus[p]);
        std::printf("%-13s median %8.1f ms %8.1f cpu ms %10.0f KiB  (%d runs)\n", names[p], medianMs[p],
                    medianCpu[p], medianKiB[p], times[p].size());
    }
    // Each ratio is the browser's median over the bare view's.
    std::printf("time ratio %.2f\n", medianMs[0] / medianMs[1]);
    std::printf("cpu ratio %.2f\n", medianCpu[0] / medianCpu[1]);
    std::printf("memory ratio %.2f\n", medianKiB[0] / medianKiB[1]);
    if (failures)
        std::printf("failed runs %d\n", failures);
    // Any failed run makes the exit status 1, even though the medians are still printed.
    return failures ? 1 : 0;
}
