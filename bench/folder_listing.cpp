// Times the listing of a large folder: the page made for it, and the web view showing it, with the
// longest time the window's event loop was held, and when the first screen was laid out and painted.
// Usage: folder_listing [files [folder]]   (run with QT_QPA_PLATFORM=offscreen where there is no display;
//        a folder given is filled once and kept, so that runs after the first skip making the files)
#include "directorylisting.h"
#include "loophold.h"
#include "webpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir temporary;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    dir.mkpath(QStringLiteral("."));
    for (int i = 0; i < files; ++i) {
        QFile file(dir.filePath(QStringLiteral("file %1.html").arg(i)));
        if (file.exists())
            continue;
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }

    QElapsedTimer timer;
    timer.start();
    qint64 firstPieceMs = -1;
    QByteArray html;
    directoryListingPieces(dir.path(), [&](const QByteArray &piece) {
        if (firstPieceMs < 0)
            firstPieceMs = timer.elapsed();
        html += piece;
        return true;
    });
    const qint64 pageMs = timer.elapsed();

    QWebView view;
    view.setPage(new WebPage(&view));
    view.resize(1000, 650);
    view.show();
    QEventLoop loop;
    QObject::connect(&view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);

    LoopHold hold;
    QWebFrame *frame = view.page()->mainFrame();
    // the first screen: the first layout that holds a listed file and fills the view, and the
    // first paint that shows it
    qint64 firstLayoutMs = -1;
    qint64 firstPaintMs = -1;
    const auto firstScreen = [&] {
        return !frame->findFirstElement(QStringLiteral("td a")).isNull() && frame->contentsSize().height() > view.height();
    };
    struct PaintWatch : QObject
    {
        std::function<void()> painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } paintWatch;
    paintWatch.painted = [&] {
        if (firstPaintMs < 0 && firstScreen())
            firstPaintMs = timer.elapsed();
    };
    view.installEventFilter(&paintWatch);
    QTimer layoutWatch;
    layoutWatch.setInterval(1);
    QObject::connect(&layoutWatch, &QTimer::timeout, [&] {
        if (firstLayoutMs < 0 && firstScreen())
            firstLayoutMs = timer.elapsed();
    });

    timer.restart();
    hold.restart();
    layoutWatch.start();
    view.load(QUrl::fromLocalFile(dir.path()));
    loop.exec();
    const qint64 shownMs = timer.elapsed();
    // what the engine still does once the load has ended (the last layouts and paints)
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    hold.stop();
    const int links = frame->findAllElements(QStringLiteral("a")).count();

    printf("%d files: listing page %lld ms (%d KiB, its first piece after %lld ms); in the web view: first screen laid out after %lld ms, "
           "painted after %lld ms, load finished after %lld ms; longest hold of the event loop %lld ms; %d links\n",
           files, pageMs, int(html.size() / 1024), firstPieceMs, firstLayoutMs, firstPaintMs, shownMs, hold.longest(), links);
    return 0;
}
