// Times Home, End, Ctrl+Home and Ctrl+End on a long page, with the scroll animator on as in the browser.
// Usage: jump_keys <file or folder>   (run with QT_QPA_PLATFORM=offscreen where there is no display)
#include "webpage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>
#include <cstdio>

static void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &up);
}

// milliseconds until the page stands at `y`, or -1 after 30 s
static qint64 reach(QWebFrame *frame, int y)
{
    QElapsedTimer timer;
    timer.start();
    while (frame->scrollPosition().y() != y) {
        if (timer.elapsed() > 30000)
            return -1;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return timer.elapsed();
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: jump_keys <file or folder>\n");
        return 2;
    }
    QWebSettings::globalSettings()->setAttribute(QWebSettings::ScrollAnimatorEnabled, true);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::SpatialNavigationEnabled, true);
    QWebView view;
    view.setPage(new WebPage(&view));
    view.resize(1000, 650);
    view.show();
    QEventLoop loop;
    QObject::connect(&view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
    view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1]), QDir::currentPath()));
    loop.exec();
    QWebFrame *frame = view.page()->mainFrame();
    const int bottom = frame->scrollBarMaximum(Qt::Vertical);
    printf("%s: %d px to scroll\n", argv[1], bottom);
    const struct { const char *name; int key; Qt::KeyboardModifiers modifiers; int y; } keys[] = {
        {"End", Qt::Key_End, Qt::NoModifier, bottom},
        {"Home", Qt::Key_Home, Qt::NoModifier, 0},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, bottom},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const auto &k : keys) {
        press(&view, k.key, k.modifiers);
        printf("%-10s %lld ms\n", k.name, reach(frame, k.y));
    }
    // a key pressed while an animated scroll is on its way
    press(&view, Qt::Key_PageDown);
    press(&view, Qt::Key_End);
    printf("Page Down, then End at once: %lld ms\n", reach(frame, bottom));
    return 0;
}
