// The page's network access: folders listed, every other request left to Qt.
#include "directoryaccess.h"

#include "directorylisting.h"

#include <QFileInfo>
#include <QTimer>

// Only a GET of a local path that is a folder gets a generated page; any other operation, a
// missing path or a regular file goes to Qt's own handling, with its outgoing data.
QNetworkReply *DirectoryAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                     QIODevice *outgoingData)
{
    const QUrl url = request.url();
    // the web view cannot show a folder: it gets a page listing what is in it
    if (op == GetOperation && url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
        return new GeneratedReply(request, directoryListing(url.toLocalFile()), this);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

// The whole page is held from the start, so the length header is exact, and the reply opens
// unbuffered so reads come straight from readData.
GeneratedReply::GeneratedReply(const QNetworkRequest &request, const QByteArray &html, QObject *parent)
    : QNetworkReply(parent)
    , content(html)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/html; charset=utf-8"));
    setHeader(QNetworkRequest::ContentLengthHeader, content.size());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Delivery waits one turn of the event loop, so the caller can connect to the signals first.
    QTimer::singleShot(0, this, &GeneratedReply::deliver);
}

void GeneratedReply::deliver()
{
    if (isFinished())
        return;
    emit metaDataChanged();
    emit downloadProgress(content.size(), content.size());
    emit readyRead();
    setFinished(true);
    emit finished();
}

void GeneratedReply::abort()
{
    // A reply that has already ended, delivered or aborted, signals nothing more.
    if (isFinished())
        return;
    content.clear();
    offset = 0;
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    setFinished(true);
    emit errorOccurred(OperationCanceledError);
    emit finished();
}

qint64 GeneratedReply::bytesAvailable() const
{
    // For example, a 1000-byte page with 400 bytes read leaves 600, plus any the base class
    // reports.
    return content.size() - offset + QNetworkReply::bytesAvailable();
}

bool GeneratedReply::isSequential() const
{
    return true;
}

qint64 GeneratedReply::readData(char *data, qint64 maxSize)
{
    // With everything read, -1 marks the end only once finished; before that, 0 means nothing yet.
    if (offset >= content.size())
        return isFinished() ? -1 : 0;
    const qint64 count = qMin(maxSize, content.size() - offset);
    memcpy(data, content.constData() + offset, size_t(count));
    offset += count;
    return count;
}
