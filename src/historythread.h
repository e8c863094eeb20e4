// Reads and writes the history on a thread of its own, so that no page waits for the disk.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

class QStandardItem;

// Work runs in the order it was asked for: the history read at start comes before any row of
// this run, and rows reach the file as soon as the disk allows. The destructor returns only
// when every row has been written.
class HistoryThread : public QObject
{
    Q_OBJECT

public:
    // `connectionName`: the database connection whose file and options the thread copies.
    explicit HistoryThread(const QString &connectionName, QObject *parent = nullptr);
    ~HistoryThread() override;

    // Reads the stored history; `deliver` then runs on `receiver`'s thread with one item per row,
    // in table order, and owns them. Nothing runs, and nothing leaks, once `receiver` is gone.
    void load(QObject *receiver, std::function<void(QList<QStandardItem *> &items)> deliver);
    void store(const QString &text, const QDateTime &when = QDateTime::currentDateTime());
    void clear();

private:
    QThread thread;
    QObject *worker;   // lives in `thread`; its queued calls run there in order
    QString ownConnection;
};
