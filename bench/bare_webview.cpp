// The floor for the start-up benchmark: a web view that loads the address given and nothing else.
// Usage: bare_webview address
#include <QApplication>
#include <QUrl>
#include <QWebView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWebView view;
    if (argc > 1)
        view.load(QUrl(QString::fromLocal8Bit(argv[1]), QUrl::TolerantMode));
    view.show();
    return app.exec();
}
