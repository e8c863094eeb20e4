// The window's web page: it keeps who acts now, asks the page's rules (pagepolicy.h) about new
// windows, other programs, data: pages, the clipboard, dialogs, the history and forms sent again,
// and acts on them.
#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QWebPage>

#include "pagedialogs.h"
#include "pagepolicy.h"

class PageNetworkAccess;
class QWebFrame;

// What a page is given by its window: where the browser's own files live, which no page reads,
// and how long the browser's questions take no input.
struct PageSetup
{
    QString browserFolder = QCoreApplication::applicationDirPath();
    int questionInputDelay = QUESTION_INPUT_DELAY;
};

class WebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit WebPage(QObject *parent = nullptr, const PageSetup &setup = PageSetup());
    ~WebPage() override;

    // Whether the main frame's latest address goes into the history (see mayStoreAddress).
    bool addressIsVisit() const { return addressVisit; }

    bool event(QEvent *event) override;
    void triggerAction(WebAction action, bool checked = false) override;

    // The user's own load: what a page may not start by itself, the user may.
    void loadForUser(const QNetworkRequest &request,
                     QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation,
                     const QByteArray &body = QByteArray());

    // Asks the page whether it may go, as leaving it would: its leave-page handler may keep the user.
    bool mayClose();

    // A script's copy or cut in `frame`: done as the user's own, when the rules let it.
    bool scriptCopies(QWebFrame *frame, bool cut);

    // the engine's error pages, but none for a link handed on as a file the view cannot show
    bool extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output) override;

protected:
    QWebPage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
    void javaScriptAlert(QWebFrame *frame, const QString &msg) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &msg) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &msg, const QString &defaultValue, QString *result) override;

private:
    // Who acts, for as long as one of the user's events or one of the window's loads is handled;
    // the one before comes back as it ends. A new press, key press or load is a new action.
    class ActionScope
    {
    public:
        ActionScope(WebPage *page, Actor::Kind kind, const QUrl &address, QWebFrame *frame, bool newAction);
        ~ActionScope();
        Q_DISABLE_COPY(ActionScope)

    private:
        WebPage *page;
        Actor before;
    };

    // What this action has done already: one question, one stored move, one stored page of the
    // page's own loading, one leave question.
    struct ThisAction
    {
        bool asked = false;
        bool moved = false;
        bool pageLoadStored = false;
        bool leaveAsked = false;
        bool leaveAnswer = false;
    };

    int loopLevel() const;
    Actor::Kind actingNow() const;
    // every frame on the page, the one the user acted in among them, is of the page's own site
    bool onlyPagesSite() const;
    void mainFrameLoads();
    void mainFrameMoved(const QUrl &url);

    PageNetworkAccess *access;
    const int questionInputDelay;
    Actor actor;
    ThisAction thisAction;
    bool newDocument = false;
    // who started the main frame's latest load; the redirects its server sends belong to it
    Actor::Kind documentBy = Actor::Page;
    bool addressVisit = true;
    // the main frame is leaving its document: the engine's next confirm is its leave question
    bool leaving = false;
    bool closeAgreed = false;
    PageDialogs dialogs;
};
