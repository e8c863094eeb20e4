// The reply that serves a folder's listing: listed off the window's thread, sent in pieces.
#include "directorylistingreply.h"

#include "directorylisting.h"

#include <QThread>
#include <QTimer>

// a little longer than the engine waits before it first lays out a page
static const int FIRST_SCREEN_MS = 300;

namespace {
// Hands the listing's pieces from its thread to the reply's. It lives on the window's thread, so
// that a reply gone meanwhile is simply no longer connected.
class ListingPieces : public QObject
{
    Q_OBJECT

public:
    explicit ListingPieces(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

signals:
    void piece(const QByteArray &piece);
    void done();
};
}

DirectoryListingReply::DirectoryListingReply(const QNetworkRequest &request, const QString &path, QObject *parent)
    : QNetworkReply(parent)
    , unread(std::make_shared<std::atomic_bool>(false))
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/html; charset=utf-8"));
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // the next piece on the next turn: a timer, not a posted call, which would run at once
    // after the engine's own posted work and keep the window's timers and paints waiting
    nextPiece.setSingleShot(true);
    connect(&nextPiece, &QTimer::timeout, this, &DirectoryListingReply::handOn);

    auto *pieces = new ListingPieces;
    connect(pieces, &ListingPieces::piece, this, &DirectoryListingReply::take, Qt::QueuedConnection);
    connect(pieces, &ListingPieces::done, this, &DirectoryListingReply::complete, Qt::QueuedConnection);
    const std::shared_ptr<std::atomic_bool> stop = unread;
    QThread *lister = QThread::create([path, pieces, stop] {
        directoryListingPieces(path, [pieces, stop](const QByteArray &piece) {
            if (*stop)
                return false;
            emit pieces->piece(piece);
            return true;
        });
        emit pieces->done();
    });
    // both go on the window's thread once the listing has ended, whether or not the reply is still there
    connect(lister, &QThread::finished, pieces, &QObject::deleteLater);
    connect(lister, &QThread::finished, lister, &QObject::deleteLater);
    lister->start(QThread::LowPriority);
}

DirectoryListingReply::~DirectoryListingReply()
{
    *unread = true;
}

void DirectoryListingReply::take(const QByteArray &piece)
{
    made.append(piece);
    if (current.isEmpty() && !nextPiece.isActive())
        nextPiece.start(0);
}

void DirectoryListingReply::complete()
{
    listed = true;
    // a reply that waits only for its end ends now
    if (current.isEmpty() && made.isEmpty())
        nextPiece.start(0);
}

void DirectoryListingReply::handOn()
{
    if (isFinished() || !current.isEmpty())
        return;
    if (!started) {
        started = true;
        emit metaDataChanged();
    }
    if (!made.isEmpty()) {
        current = made.takeFirst();
        emit readyRead();
    }
    // the last piece ends the reply with it, as a page read at once would
    if (made.isEmpty() && listed && !isFinished()) {
        setFinished(true);
        emit finished();
    }
}

void DirectoryListingReply::abort()
{
    if (isFinished())
        return;
    *unread = true;
    made.clear();
    current.clear();
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    setFinished(true);
    emit errorOccurred(OperationCanceledError);
    emit finished();
}

qint64 DirectoryListingReply::bytesAvailable() const
{
    return current.size() + QNetworkReply::bytesAvailable();
}

bool DirectoryListingReply::isSequential() const
{
    return true;
}

qint64 DirectoryListingReply::readData(char *data, qint64 maxSize)
{
    if (current.isEmpty())
        return isFinished() ? -1 : 0;
    // the engine's last read of a page read in pieces asks for nothing, with no buffer at all
    if (!data || maxSize <= 0)
        return 0;
    const qint64 size = qMin<qint64>(maxSize, current.size());
    memcpy(data, current.constData(), size_t(size));
    current.remove(0, int(size));
    // the engine lays a page out first a moment after it begins: the first screen alone is laid
    // out then, and the rest follows it a piece per turn
    if (current.isEmpty())
        nextPiece.start(piecesRead++ == 0 && !(listed && made.isEmpty()) ? FIRST_SCREEN_MS : 0);
    return size;
}

#include "directorylistingreply.moc"
