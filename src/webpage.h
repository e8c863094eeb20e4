// The window's web page: links that ask for a new window, and links the web view cannot load.
#pragma once

#include <QUrl>
#include <QWebPage>

// Whether the web view loads this address itself; any other scheme belongs to the desktop.
bool webViewLoads(const QUrl &url);

class WebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit WebPage(QObject *parent = nullptr);

    bool event(QEvent *event) override;

protected:
    QWebPage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    bool handlingUserInput = false;
};
