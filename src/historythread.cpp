// The history's thread: one connection of its own, one queue of reads and writes.
#include "historythread.h"

#include "history.h"

#include <QSqlDatabase>
#include <QStandardItem>
#include <memory>

HistoryThread::HistoryThread(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , worker(new QObject)
    , ownConnection(connectionName + QStringLiteral("-thread"))
{
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.setObjectName(QStringLiteral("history"));
    thread.start(QThread::LowPriority);
    // a connection belongs to the thread that made it
    QMetaObject::invokeMethod(worker, [source = connectionName, own = ownConnection] {
        QSqlDatabase::cloneDatabase(source, own);
    });
}

HistoryThread::~HistoryThread()
{
    // queued behind every write still waiting, so none is dropped
    QMetaObject::invokeMethod(worker, [this] {
        QSqlDatabase::removeDatabase(ownConnection);
        thread.quit();
    });
    thread.wait();
}

namespace {
// Items on their way to the window; those nobody took are deleted with the batch.
struct ItemBatch
{
    ItemBatch() = default;
    // a copy would delete the same items twice
    ItemBatch(const ItemBatch &) = delete;
    ItemBatch &operator=(const ItemBatch &) = delete;
    ~ItemBatch() { qDeleteAll(items); }

    QList<QStandardItem *> items;
};
}

void HistoryThread::load(QObject *receiver, std::function<void(QList<QStandardItem *> &items)> deliver)
{
    QMetaObject::invokeMethod(worker, [own = ownConnection, receiver, deliver] {
        auto batch = std::make_shared<ItemBatch>();
        batch->items = readHistory(QSqlDatabase::database(own, false));
        // dropped unrun when the receiver is gone; the batch then deletes its items
        QMetaObject::invokeMethod(receiver, [batch, deliver] { deliver(batch->items); });
    });
}

void HistoryThread::store(const QString &text, const QDateTime &when)
{
    QMetaObject::invokeMethod(worker, [own = ownConnection, text, when] {
        storeHistory(QSqlDatabase::database(own, false), text, when);
    });
}

void HistoryThread::clear()
{
    QMetaObject::invokeMethod(worker, [own = ownConnection] {
        clearHistory(QSqlDatabase::database(own, false));
    });
}
