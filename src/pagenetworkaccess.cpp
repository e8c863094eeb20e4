// The page's network access: folder listings, special files, local text as written, logins.
#include "pagenetworkaccess.h"

#include "directorylisting.h"
#include "directorylistingreply.h"
#include "logindialog.h"
#include "pagetext.h"
#include "webpage.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkProxy>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <memory>
#include <optional>

PageNetworkAccess::PageNetworkAccess(QWebPage *page)
    : QNetworkAccessManager(page)
    , mainFrame(page->mainFrame())
{
    connect(mainFrame, &QWebFrame::provisionalLoad, this,
            [this] { navigation.start(mainFrame->requestedUrl()); });
    // the login sits over the page's window; while it is up, the click or key press it came in
    // gives the page no clipboard and no action of the user's
    const auto ask = [page](const QString &host, bool proxy, QAuthenticator *authenticator) {
        std::optional<WebPage::ModalScope> modal;
        if (auto *ours = qobject_cast<WebPage *>(page))
            modal.emplace(ours);
        return askForLogin(page->view() ? page->view()->window() : nullptr, host, proxy, authenticator);
    };
    // a request nobody asks for ends with the server's own page, as after a Cancel
    connect(this, &QNetworkAccessManager::authenticationRequired, this,
            [this, ask](QNetworkReply *reply, QAuthenticator *authenticator) {
                const QString host = reply->url().host();
                if (mayAskForLogin(reply) && !ask(host, false, authenticator))
                    loginCancelled.insert(host);
            });
    // the proxy is the user's own, whoever's request it holds; only a Cancel keeps it quiet
    connect(this, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this, ask](const QNetworkProxy &proxy, QAuthenticator *authenticator) {
                if (!proxyLoginCancelled)
                    proxyLoginCancelled = !ask(proxy.hostName(), true, authenticator);
            });
}

void PageNetworkAccess::mainFrameAccepted(const QUrl &url, bool usersOwn)
{
    navigation.accept(url);
    // a script's or another frame's move of the whole page brings no login of a stranger over it
    const QUrl target = url.adjusted(QUrl::RemoveFragment);
    loginNavigation = usersOwn || target == redirectedTo ? target : QUrl();
    redirectedTo.clear();
}

void PageNetworkAccess::userNavigates()
{
    loginCancelled.clear();
    proxyLoginCancelled = false;
}

bool PageNetworkAccess::mayAskForLogin(const QNetworkReply *reply) const
{
    // a picture or a frame from another site must not ask in the page's name
    const QUrl url = reply->url();
    const bool navigation = reply->request().originatingObject() == mainFrame
        && url.adjusted(QUrl::RemoveFragment) == loginNavigation;
    return !loginCancelled.contains(url.host()) && (navigation || url.host() == mainFrame->url().host());
}

QNetworkReply *PageNetworkAccess::createRequest(Operation op, const QNetworkRequest &request,
                                                     QIODevice *outgoingData)
{
    const QUrl url = request.url();
    // every request spends the navigation, so only the main frame's own load can have it
    const bool ownNavigation = navigation.spend(url) && request.originatingObject() == mainFrame;
    if (!url.isLocalFile()) {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        // the engine lets the main frame go again to where the answer points, then follows it
        if (request.originatingObject() == mainFrame && url.adjusted(QUrl::RemoveFragment) == loginNavigation) {
            connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
                const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
                if (!target.isEmpty())
                    redirectedTo = reply->url().resolved(target).adjusted(QUrl::RemoveFragment);
            });
        }
        return reply;
    }
    const QString path = url.toLocalFile();
    // a pipe waits for a writer and a device may never end: neither is ever opened
    const QString kind = specialFileKind(path);
    if (!kind.isEmpty() && ownNavigation && op == GetOperation)
        return new GeneratedReply(request, specialFilePage(path, kind), this);
    if (!kind.isEmpty()) {
        return new GeneratedReply(op, request, QNetworkReply::ContentOperationNotPermittedError,
                                  QStringLiteral("Cannot open %1: not a regular file").arg(url.toString()), this);
    }
    // the web view cannot show a folder: the window's own navigation gets a page listing it;
    // a page's script, frame or image gets Qt's own error, so a local page cannot walk the disk
    if (ownNavigation && op == GetOperation && QFileInfo(path).isDir())
        return new DirectoryListingReply(request, path, this);
    if (QNetworkReply *text = op == GetOperation ? localTextReply(request, path) : nullptr)
        return text;
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

QNetworkReply *PageNetworkAccess::localTextReply(const QNetworkRequest &request, const QString &path)
{
    // only text needs it, and a film is never read for it
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    if (!type.startsWith(QLatin1String("text/")))
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    // a file that cannot be read is left to Qt's own reply, which says why
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file->read(LOCAL_TEXT_HEAD);
    const QByteArray charset = localTextCharset(head, file->atEnd(), type == QLatin1String("text/html"));
    if (charset.isEmpty() || !file->seek(0))
        return nullptr;
    return new GeneratedReply(request, file.release(), type.toLatin1() + "; charset=" + charset, this);
}

void OwnNavigation::accept(const QUrl &url)
{
    accepted = url;
    started = false;
}

void OwnNavigation::start(const QUrl &url)
{
    // a load the page did not accept, or none at all, leaves nothing to spend
    started = !accepted.isEmpty() && url == accepted;
    if (!started)
        accepted.clear();
}

bool OwnNavigation::spend(const QUrl &url)
{
    // before the load starts, a request is the leaving page's own and spends nothing
    if (!started)
        return false;
    const bool own = url == accepted;
    accepted.clear();
    started = false;
    return own;
}

// an open device holding `bytes`, for `parent` to keep
static QIODevice *openBuffer(const QByteArray &bytes, QObject *parent)
{
    auto *buffer = new QBuffer(parent);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

GeneratedReply::GeneratedReply(const QNetworkRequest &request, const QByteArray &html, QObject *parent)
    : GeneratedReply(request, openBuffer(html, nullptr), QByteArrayLiteral("text/html; charset=utf-8"), parent)
{
}

GeneratedReply::GeneratedReply(const QNetworkRequest &request, QIODevice *content, const QByteArray &contentType,
                               QObject *parent)
    : QNetworkReply(parent)
    , body(content)
{
    body->setParent(this);
    setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    start(QNetworkAccessManager::GetOperation, request);
}

GeneratedReply::GeneratedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                               NetworkError failure, const QString &message, QObject *parent)
    : QNetworkReply(parent)
    , body(openBuffer(QByteArray(), this))
{
    setError(failure, message);
    start(op, request);
}

void GeneratedReply::start(QNetworkAccessManager::Operation op, const QNetworkRequest &request)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QTimer::singleShot(0, this, &GeneratedReply::deliver);
}

void GeneratedReply::deliver()
{
    if (isFinished())
        return;
    if (error() != NoError) {
        emit errorOccurred(error());
    } else {
        emit metaDataChanged();
        emit downloadProgress(body->size(), body->size());
        emit readyRead();
    }
    setFinished(true);
    emit finished();
}

void GeneratedReply::abort()
{
    if (isFinished())
        return;
    body->close();
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    setFinished(true);
    emit errorOccurred(OperationCanceledError);
    emit finished();
}

qint64 GeneratedReply::bytesAvailable() const
{
    return body->bytesAvailable() + QNetworkReply::bytesAvailable();
}

bool GeneratedReply::isSequential() const
{
    return true;
}

qint64 GeneratedReply::readData(char *data, qint64 maxSize)
{
    if (body->atEnd())
        return isFinished() ? -1 : 0;
    // the engine's last read of a page read in pieces asks for nothing, with no buffer at all
    if (!data || maxSize <= 0)
        return 0;
    return body->read(data, maxSize);
}
