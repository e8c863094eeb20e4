// The page's network access: what it may read of local files, folder listings, special files,
// local text as written, logins, certificates the user lets through.
#include "pagenetworkaccess.h"

#include "confinement.h"
#include "directorylisting.h"
#include "directorylistingreply.h"
#include "logindialog.h"
#include "pagetext.h"
#include "pagepolicy.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkProxy>
#include <QPointer>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <memory>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

PageNetworkAccess::PageNetworkAccess(QWebPage *page, const QString &ownFolder, int inputDelay)
    : QNetworkAccessManager(page)
    , mainFrame(page->mainFrame())
    , browserFolder(QFileInfo(ownFolder).canonicalFilePath())
    , questionInputDelay(inputDelay)
{
    connect(mainFrame, &QWebFrame::provisionalLoad, this,
            [this] { navigation.start(mainFrame->requestedUrl()); });
    // the login sits over the page's window; while it is up, the page acts, whatever event it came in
    const auto ask = [page](const QString &host, bool proxy, QAuthenticator *authenticator) {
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
    // a certificate the user let through for its host goes on for every request to it; another
    // asks only in the user's own load of the page, and otherwise fails with its reason
    connect(this, &QNetworkAccessManager::sslErrors, this,
            [this, page](QNetworkReply *reply, const QList<QSslError> &errors) {
                const QString host = reply->url().host();
                if (certificates.allowed(host, errors)) {
                    reply->ignoreSslErrors(errors);
                    return;
                }
                const QString problem = certificateProblem(errors, host);
                certificates.failed(reply->url(), problem);
                if (!usersOwnLoad(reply))
                    return;
                const QPointer<QNetworkReply> alive(reply);
                if (askContinueDespiteCertificate(page->view() ? page->view()->window() : nullptr, host, problem,
                                                  questionInputDelay)
                    && alive) {
                    certificates.allow(host, errors);
                    reply->ignoreSslErrors(errors);
                }
            });
}

void PageNetworkAccess::mainFrameAccepted(const QUrl &url, bool usersOwn)
{
    navigationIsUsers = usersOwn;
    // a script's or another frame's move of the whole page brings no login of a stranger over it
    const QUrl target = url.adjusted(QUrl::RemoveFragment);
    const bool redirect = !redirectedTo.isEmpty() && target == redirectedTo;
    // a redirect goes on in the load already started: its next request is the redirect's own
    navigation.accept(url, redirect);
    loginNavigation = usersOwn || redirect ? target : QUrl();
    redirectedTo.clear();
}

void PageNetworkAccess::userNavigates()
{
    loginCancelled.clear();
    proxyLoginCancelled = false;
}

bool PageNetworkAccess::mayAskForLogin(const QNetworkReply *reply) const
{
    const QUrl url = reply->url();
    return ::mayAskForLogin(url, mainFrame->url(), usersOwnLoad(reply), loginCancelled.contains(url.host()));
}

bool PageNetworkAccess::usersOwnLoad(const QNetworkReply *reply) const
{
    return reply->request().originatingObject() == mainFrame
        && reply->url().adjusted(QUrl::RemoveFragment) == loginNavigation;
}

QNetworkReply *PageNetworkAccess::createRequest(Operation op, const QNetworkRequest &request,
                                                     QIODevice *outgoingData)
{
    const QUrl url = request.url();
    // every request spends the navigation, so only the main frame's own load can have it
    const bool ownNavigation = navigation.spend(url) && request.originatingObject() == mainFrame;
    if (!url.isLocalFile()) {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        // the engine lets the main frame go again to where the answer points, then follows it;
        // only the navigation's own request counts, not the page's for the same address
        if (ownNavigation && url.adjusted(QUrl::RemoveFragment) == loginNavigation) {
            connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
                const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
                if (!target.isEmpty())
                    redirectedTo = reply->url().resolved(target).adjusted(QUrl::RemoveFragment);
            });
        }
        return reply;
    }
    const QString path = url.toLocalFile();
    // keys, passwords and other browsers' data are not opened, not even for the user
    if (isSecretStore(path, QDir::homePath())) {
        if (ownNavigation && op == GetOperation)
            return new GeneratedReply(request, secretStorePage(path), this);
        return new GeneratedReply(op, request, QNetworkReply::ContentAccessDenied,
                                  QStringLiteral("Cannot open %1: not opened by the browser").arg(url.toString()), this);
    }
    const QFileInfo file(path);
    // a page reads no hidden file, none of the browser's own and none the system makes up, or
    // learns whether one is there; the user's own load may open them
    if (!pageMayLoadLocalFile(path, file.canonicalFilePath(), browserFolder, ownNavigation && navigationIsUsers)) {
        return new GeneratedReply(op, request, QNetworkReply::ContentAccessDenied,
                                  QStringLiteral("Cannot open %1: not for a page").arg(url.toString()), this);
    }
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
    if (ownNavigation && op == GetOperation && file.isDir())
        return new DirectoryListingReply(request, path, this);
    if (op == GetOperation && file.isFile() && isLiveFile(file.canonicalFilePath(), file.size()))
        return liveFileReply(request, path);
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

// an open device holding `bytes`, for `parent` to keep
static QIODevice *openBuffer(const QByteArray &bytes, QObject *parent)
{
    auto *buffer = new QBuffer(parent);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// Enough of what the system makes up to show; /proc/kcore would give more than the memory holds.
constexpr int LIVE_FILE_MOST = 1 << 20;

QNetworkReply *PageNetworkAccess::liveFileReply(const QNetworkRequest &request, const QString &path)
{
    QByteArray bytes;
#ifdef Q_OS_UNIX
    // a read returns what is there now and never waits: /proc/kmsg would wait for the next message
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return new GeneratedReply(GetOperation, request, QNetworkReply::ContentAccessDenied,
                                  QStringLiteral("Cannot open %1: %2").arg(request.url().toString(),
                                                                           QString::fromLocal8Bit(std::strerror(errno))),
                                  this);
    }
    char chunk[65536];
    while (bytes.size() < LIVE_FILE_MOST) {
        const ssize_t got = ::read(fd, chunk, std::min<size_t>(sizeof chunk, LIVE_FILE_MOST - bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        // the end, nothing there yet, or a failure: what came is the file
        if (got <= 0)
            break;
        bytes.append(chunk, int(got));
    }
    ::close(fd);
#else
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(LIVE_FILE_MOST);
#endif
    QByteArray type = QMimeDatabase().mimeTypeForFileNameAndData(path, bytes).name().toLatin1();
    const QByteArray charset = type.startsWith("text/") ? localTextCharset(bytes, true, type == "text/html")
                                                        : QByteArray();
    if (!charset.isEmpty())
        type += "; charset=" + charset;
    return new GeneratedReply(request, openBuffer(bytes, nullptr), type, this);
}

void OwnNavigation::accept(const QUrl &url, bool inLoad)
{
    accepted = url;
    started = inLoad;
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
