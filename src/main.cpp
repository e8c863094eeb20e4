// Entry point: one application object, one window, the event loop.
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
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
