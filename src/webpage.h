// The window's web page: what a page may do (new windows, other programs, data: pages, the
// clipboard, dialogs, closing the window) and what it may not do behind the user's back.
#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <QWebPage>

#include "pagedialogs.h"

class PageNetworkAccess;
class QWebFrame;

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
    ~WebPage() override;

    // Held while a modal dialog is up over the page: the click, key press or window's load it came
    // up in gives the page no clipboard meanwhile, and nothing the page does meanwhile counts as
    // the user's or the window's. Nests: each restores what the one before it left.
    class ModalScope
    {
    public:
        explicit ModalScope(WebPage *page);
        ~ModalScope();
        Q_DISABLE_COPY(ModalScope)

    private:
        QPointer<WebPage> page;
        bool input;
        bool windowsLoad;
        bool clipboard;
    };

    // Whether the main frame's latest address goes into the history: a new page does, and a move
    // within the page does only as the first of the user's own click, key press or the window's load.
    bool addressIsVisit() const { return addressVisit; }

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
    void mainFrameLoads();
    void mainFrameMoved();

    PageNetworkAccess *access;
    bool handlingUserInput = false;
    bool askedThisAction = false;
    bool windowsLoad = false;
    // where the user's click pressed, or where the key press went: the source of a new-window link
    QPointer<QWebFrame> inputFrame;
    // the main frame's accepted navigation was the user's or the window's own
    bool usersNavigation = false;
    bool newDocument = false;
    bool movedThisAction = false;
    bool addressVisit = true;
    // a leave-page question is on its way: a page silenced for dialogs must still let the user go
    bool leaving = false;
    bool closeAgreed = false;
    PageDialogs dialogs;

};
