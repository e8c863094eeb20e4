// Entry point: one application object, one window, the event loop.
#include "desktophelper.h"
#include "mainwindow.h"
#ifdef Q_OS_LINUX
#include "landlock.h"
#endif

#include <QApplication>

int main(int argc, char *argv[])
{
    // while this is the only thread: the helper stays free to start the user's other programs,
    // and the restriction holds every thread the browser will have
    startDesktopHelper();
#ifdef Q_OS_LINUX
    confineProcess();
#endif
    // on a high-density screen draw everything, the page included, at the screen's scale;
    // both must be set before the application object exists
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication a(argc, argv);
    int result;
    {
        MainWindow w;
        w.show();
        result = a.exec();
    }   // the window saves its state here, before the application object goes
    return result;
}
