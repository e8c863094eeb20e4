// The window's web page: what a page may do (new windows, other programs, data: pages, the
// clipboard, dialogs, closing the window) and what it may not do behind the user's back.
#pragma once

#include <QNetworkAccessManager>
#include <QUrl>
#include <QWebPage>

#include "pagedialogs.h"

class PageNetworkAccess;

// Whether the web view loads this address itself; any other scheme belongs to the desktop.
bool webViewLoads(const QUrl &url);

// What becomes of a navigation: loaded, handed to another program once the user said yes, or dropped.
enum class Elsewhere { Load, Ask, Drop };

// `usersClick`: a link followed while the user's own click or key press is handled;
// `mainFrame`: the page's own frame, not a frame inside it; `askedThisAction`: this click or key
// press has already brought up a question; `windowsLoad`: typed, given on the command line,
// sent by the form, or Back, Forward and Reload.
Elsewhere elsewhere(const QUrl &url, bool usersClick, bool mainFrame, bool askedThisAction, bool windowsLoad);

class WebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit WebPage(QObject *parent = nullptr);

    bool event(QEvent *event) override;
    void triggerAction(WebAction action, bool checked = false) override;

    // The user's own load: what a page may not start by itself, the user may.
    void loadForUser(const QNetworkRequest &request,
                     QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation,
                     const QByteArray &body = QByteArray());

    // Asks the page whether it may go, as leaving it would: its leave-page handler may keep the user.
    bool mayClose();

    // the engine's error pages, but none for a link handed on as a file the view cannot show
    bool extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output) override;

protected:
    QWebPage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
    void javaScriptAlert(QWebFrame *frame, const QString &msg) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &msg) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &msg, const QString &defaultValue, QString *result) override;

private:
    void userNavigates();

    PageNetworkAccess *access;
    bool handlingUserInput = false;
    bool askedThisAction = false;
    bool windowsLoad = false;
    // a leave-page question is on its way: a page silenced for dialogs must still let the user go
    bool leaving = false;
    bool closeAgreed = false;
    PageDialogs dialogs;

};
