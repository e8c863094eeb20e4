// The page's network access: local folders are answered with their listing, all else as before.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

class DirectoryAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};

// A reply carrying a page made here; it reports itself from the event loop, as network
// replies do, so that whoever asked can connect to it first.
class GeneratedReply : public QNetworkReply
{
    Q_OBJECT

public:
    GeneratedReply(const QNetworkRequest &request, const QByteArray &html, QObject *parent = nullptr);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void deliver();

    QByteArray content;
    qint64 offset = 0;
};
