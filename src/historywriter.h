// Writes the history on a thread of its own, so that no page waits for the disk.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

// Rows are written in the order they were given, each as soon as the disk allows; the
// destructor returns only when every row has reached the file.
class HistoryWriter : public QObject
{
public:
    // `connectionName`: the database connection whose file and options the writer copies.
    explicit HistoryWriter(const QString &connectionName, QObject *parent = nullptr);
    ~HistoryWriter() override;

    void store(const QString &text, const QDateTime &when = QDateTime::currentDateTime());
    void clear();

private:
    QThread thread;
    QObject *worker;   // lives in `thread`; its queued calls run there in order
    QString connectionName;
    QString ownConnection;
};
