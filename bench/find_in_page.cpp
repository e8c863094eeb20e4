// Times find in page as a user types: for each key, the longest time the window's event loop was held
// from that key until the next (the key itself, the search and the marks that follow it).
// Usage: find_in_page page.html text [scroll-y] [ms-per-key]
//        (run with QT_QPA_PLATFORM=offscreen where there is no display)
#include "findbar.h"
#include "loophold.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebView>
#include <cstdio>

static void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: find_in_page page.html text [scroll-y] [ms-per-key]\n");
        return 2;
    }
    const QString typed = QString::fromUtf8(argv[2]);
    const int scrollY = argc > 3 ? atoi(argv[3]) : 0;
    const int perKey = argc > 4 ? atoi(argv[4]) : 150;

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QWebView;
    auto *field = new FindBar(view->page(), &window);
    layout->addWidget(field);
    layout->addWidget(view);
    window.resize(1000, 700);
    window.show();
    QEventLoop loop;
    QObject::connect(view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
    view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    loop.exec();
    wait(1000);
    view->page()->mainFrame()->setScrollPosition(QPoint(0, scrollY));
    wait(200);

    LoopHold hold;

    const auto press = [&](int key, const QString &text) {
        hold.restart();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &up);
    };
    qint64 worst = 0;
    // Ctrl+F: a long page's text is copied as the field opens
    hold.restart();
    field->open();
    wait(300);
    printf("  opened: held %lld ms\n", hold.longest());
    for (int i = 0; i < typed.size(); ++i) {
        press(0, typed.mid(i, 1));
        // the last key is followed by the pause in which the marks come
        wait(i + 1 < typed.size() ? perKey : 1500);
        worst = qMax(worst, hold.longest());
        printf("  \"%s\": held %lld ms\n", qPrintable(typed.left(i + 1)), hold.longest());
    }
    press(Qt::Key_Return, QString());
    wait(300);
    printf("  Enter: held %lld ms\n", hold.longest());
    worst = qMax(worst, hold.longest());
    const QPoint shown = view->page()->mainFrame()->scrollPosition();
    printf("\"%s\" from y %d: longest hold %lld ms; found: %s, now at y %d, selected \"%s\"\n", qPrintable(typed), scrollY,
           worst, field->property("found").toBool() ? "yes" : "no", shown.y(),
           qPrintable(view->page()->selectedText().left(40)));
    return 0;
}
