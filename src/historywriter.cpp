// The history writer's thread: one connection of its own, one queue of writes.
#include "historywriter.h"

#include "history.h"

#include <QSqlDatabase>

HistoryWriter::HistoryWriter(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , worker(new QObject)
    , connectionName(connectionName)
    , ownConnection(connectionName + QStringLiteral("-writer"))
{
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.setObjectName(QStringLiteral("history writer"));
    thread.start(QThread::LowPriority);
    // a connection belongs to the thread that made it
    QMetaObject::invokeMethod(worker, [source = connectionName, own = ownConnection] {
        QSqlDatabase::cloneDatabase(source, own);
    });
}

HistoryWriter::~HistoryWriter()
{
    // queued behind every write still waiting, so none is dropped
    QMetaObject::invokeMethod(worker, [this] {
        QSqlDatabase::removeDatabase(ownConnection);
        thread.quit();
    });
    thread.wait();
}

void HistoryWriter::store(const QString &text, const QDateTime &when)
{
    QMetaObject::invokeMethod(worker, [own = ownConnection, text, when] {
        storeHistory(QSqlDatabase::database(own, false), text, when);
    });
}

void HistoryWriter::clear()
{
    QMetaObject::invokeMethod(worker, [own = ownConnection] {
        clearHistory(QSqlDatabase::database(own, false));
    });
}
