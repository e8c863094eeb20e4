// The history of visited addresses: what is stored for an address, and the table that holds it.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class QStandardItem;
class QStandardItemModel;

// Longer addresses are neither stored nor offered: a page that keeps changing its address
// would otherwise fill the disk, and the completer would freeze laying out the long rows.
constexpr int HISTORY_MAX_LENGTH = 2048;

// A text without the password of any "user:password@" in it, percent-encoded or not; the
// user name stays. After a scheme the password runs to the last "@" before the path, spaces
// included; `schemeCut`: the text is a stored row, whose start stood after a scheme. Ordinary
// texts, such as "meet at 10:30", pass unchanged.
QString withoutPassword(QString text, bool schemeCut = false);

// The stored form of an address: everything up to and including the first "://" goes, and so
// does any password in it.
QString historyText(const QString &address);

// When a visit happened, as the table records it.
QString historyTimestamp(const QDateTime &when);

// Each operation opens the database and closes it again, so two running browsers share the file.
// Failures are silent: a missing or unreadable file leaves the history empty, nothing more.

// One item per stored address no longer than HISTORY_MAX_LENGTH, in table order.
QList<QStandardItem *> readHistory(QSqlDatabase db);

// Appends what readHistory gives to `model`, in one insertion.
void loadHistory(const QSqlDatabase &db, QStandardItemModel *model);

void storeHistory(QSqlDatabase db, const QString &text, const QDateTime &when = QDateTime::currentDateTime());

void clearHistory(QSqlDatabase db);
