// The reply that serves a folder's listing: listed off the window's thread, sent in pieces.
#pragma once

#include <QList>
#include <QNetworkReply>
#include <QTimer>
#include <atomic>
#include <memory>

// A large folder takes seconds to read and to list; the window's thread only hands each piece
// of the page to the engine as it comes, so the first screen shows while the rest is made.
class DirectoryListingReply : public QNetworkReply
{
    Q_OBJECT

public:
    DirectoryListingReply(const QNetworkRequest &request, const QString &path, QObject *parent = nullptr);
    ~DirectoryListingReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void take(const QByteArray &piece);
    void complete();
    void handOn();

    // the engine parses and lays out all it is given at once: it gets one piece per turn of the
    // window's event loop, so the window answers between pieces
    QList<QByteArray> made;
    QByteArray current;
    QTimer nextPiece;
    int piecesRead = 0;
    bool started = false;
    bool listed = false;
    // the listing stops at its next piece once nobody reads it
    std::shared_ptr<std::atomic_bool> unread;
};
