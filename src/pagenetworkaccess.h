// The page's network access: what it may read of local files, folder listings, special files,
// local text as written, logins, certificates the user lets through.
#pragma once

#include "certificateerrors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QUrl>

class QWebFrame;
class QWebPage;

// The main frame's own navigation, told apart from the page's requests for the same address.
// A script's or an image's request from the main frame carries the same frame, headers and
// attributes as the frame's own load; only the order tells them apart. The page accepts the
// navigation, its leave-page handler may still run scripts or keep the page, then the load starts
// and its very next request is the navigation itself. So the address counts only from the start
// of that load, and the next request spends it, whatever it asks for.
class OwnNavigation
{
public:
    // the page lets the main frame go to url; `inLoad`: a redirect within the load under way
    void accept(const QUrl &url, bool inLoad = false);
    void start(const QUrl &url);    // the main frame's load of url has begun
    bool spend(const QUrl &url);    // a request for url: true only for that load's own

private:
    QUrl accepted;
    bool started = false;
};

class PageNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // asks the user for the logins a server or the proxy wants, over the page's window; no page
    // reads `browserFolder`, and a certificate question takes input after `questionInputDelay` ms
    PageNetworkAccess(QWebPage *page, const QString &browserFolder, int questionInputDelay);

    // The page let its main frame go to `url`: that load's own request is the one shown a
    // folder's listing. When it is the user's own load, it may ask for a login, and so may
    // each redirect the engine follows from it.
    void mainFrameAccepted(const QUrl &url, bool usersOwn);

    // The user loads another page: a host whose login was cancelled may ask again.
    void userNavigates();

    // Why the latest load of `url` failed on its certificate, for its error page; empty otherwise.
    QString certificateFailure(const QUrl &url) { return certificates.takeFailure(url); }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    bool mayAskForLogin(const QNetworkReply *reply) const;
    // the user's or the window's own load of the page, or a redirect it follows
    bool usersOwnLoad(const QNetworkReply *reply) const;
    // a local text file in UTF-8 that names no character set is served as UTF-8; null: Qt's reply
    QNetworkReply *localTextReply(const QNetworkRequest &request, const QString &path);
    // a file the system makes up, read at once as far as it goes, never waiting on it
    QNetworkReply *liveFileReply(const QNetworkRequest &request, const QString &path);

    OwnNavigation navigation;
    QWebFrame *mainFrame;   // the page's, as long as this lives
    const QString browserFolder;   // where the history and the settings live, its links followed
    const int questionInputDelay;
    bool navigationIsUsers = false;   // the main frame's latest accepted load is the user's or the window's
    // without their fragments: where the user's own load goes, and where its answer redirects it
    QUrl loginNavigation;
    QUrl redirectedTo;
    // the user said no to their login on this page
    QSet<QString> loginCancelled;
    bool proxyLoginCancelled = false;
    CertificateExceptions certificates;
};

// A reply made here: a page of ours, or a local file served with the character set it is
// shown in. It reports itself from the event loop, as network replies do, so that whoever asked
// can connect to it first.
class GeneratedReply : public QNetworkReply
{
    Q_OBJECT

public:
    GeneratedReply(const QNetworkRequest &request, const QByteArray &html, QObject *parent = nullptr);
    // `content`, open for reading, becomes the reply's
    GeneratedReply(const QNetworkRequest &request, QIODevice *content, const QByteArray &contentType,
                   QObject *parent = nullptr);
    // fails as Qt's own reply for a file it cannot open does, without touching the file
    GeneratedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, NetworkError failure,
                   const QString &message, QObject *parent = nullptr);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void start(QNetworkAccessManager::Operation op, const QNetworkRequest &request);
    void deliver();

    QIODevice *body;
};
