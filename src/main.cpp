// Entry point: one application object, one window, the event loop.
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    int result;
    {
        MainWindow w;
        w.show();
        result = a.exec();
    }   // the window saves its state here, before the application object goes
    return result;
}
