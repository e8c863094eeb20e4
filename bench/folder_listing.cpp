// Times the listing of a large folder: the page made for it, and the web view showing it.
// Usage: folder_listing [files]   (run with QT_QPA_PLATFORM=offscreen where there is no display)
#include "directorylisting.h"
#include "webpage.h"

#include <QApplication>
#include <QElapsedTimer>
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
    const int files = argc > 1 ? atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    for (int i = 0; i < files; ++i) {
        QFile file(dir.filePath(QStringLiteral("file %1.html").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }

    QElapsedTimer timer;
    timer.start();
    const QByteArray html = directoryListing(dir.path());
    const qint64 pageMs = timer.elapsed();

    QWebView view;
    view.setPage(new WebPage(&view));
    view.resize(1000, 650);
    view.show();
    QEventLoop loop;
    QObject::connect(&view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    timer.restart();
    view.load(QUrl::fromLocalFile(dir.path()));
    loop.exec();
    const qint64 shownMs = timer.elapsed();
    const int links = view.page()->mainFrame()->findAllElements(QStringLiteral("a")).count();

    printf("%d files: listing page %lld ms (%d KiB), shown in the web view after %lld ms, %d links\n",
           files, pageMs, int(html.size() / 1024), shownMs, links);
    return 0;
}
