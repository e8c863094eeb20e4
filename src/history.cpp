// The history table: one row per visit, read whole into the completion list at start.
#include "history.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

QString withoutPassword(QString text, bool schemeCut)
{
    // a password stands before an "@", as typed or percent-encoded; most texts have neither
    if (!text.contains(QLatin1Char('@')) && !text.contains(QLatin1String("%40"), Qt::CaseInsensitive))
        return text;
    // after a scheme and a user name, everything up to the last "@" before the path is the
    // password, spaces included: a typed address with a space in its password is a search
    static const QRegularExpression afterScheme(QStringLiteral("(://)([^\\s/?#:]*):[^/?#]*@"));
    static const QRegularExpression startAfterScheme(QStringLiteral("(^)([^\\s/?#:]*):[^/?#]*@"));
    // elsewhere, as typed among words: the user name ends at the first ":", the password at the
    // last "@" before the path or the next word
    static const QRegularExpression typed(QStringLiteral("(^|\\s|//)([^\\s/?#:]*):[^\\s/?#]*@"));
    // inside a search address, percent-encoded: after an encoded scheme the words' "+" belong to
    // the password too; elsewhere it starts where the words or an encoded "//" start
    static const QRegularExpression encodedAfterScheme(
        QStringLiteral("(%3A%2F%2F)((?:[^\\s/?#&+%:@]|%(?!2F|3A|3F|23|40)[0-9A-F]{2})*)%3A"
                       "(?:[^\\s/?#&%]|%(?!2F|3F|23)[0-9A-F]{2})*%40"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression encoded(
        QStringLiteral("(=|\\+|%2F%2F)((?:[^\\s/?#&+%:@]|%(?!2F|3A|3F|23|40)[0-9A-F]{2})*)%3A"
                       "(?:[^\\s/?#&+%]|%(?!2F|3F|23)[0-9A-F]{2})*%40"),
        QRegularExpression::CaseInsensitiveOption);
    if (schemeCut)
        text.replace(startAfterScheme, QStringLiteral("\\1\\2@"));
    text.replace(afterScheme, QStringLiteral("\\1\\2@"));
    text.replace(typed, QStringLiteral("\\1\\2@"));
    text.replace(encodedAfterScheme, QStringLiteral("\\1\\2%40"));
    return text.replace(encoded, QStringLiteral("\\1\\2%40"));
}

QString historyText(const QString &address)
{
    // cleaned while the scheme still stands, so that the password is known by what precedes it
    const QString text = withoutPassword(address);
    const int separator = text.indexOf(QLatin1String("://"));
    return separator < 0 ? text : text.mid(separator + 3);
}

QString historyTimestamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// a fresh install has a file without the table; an existing table keeps its extra columns
static bool openHistoryForWriting(QSqlDatabase &db)
{
    if (!db.open())
        return false;
    QSqlQuery(db).exec(QStringLiteral("create table if not exists address(url text, created_date text)"));
    return true;
}

QList<QStandardItem *> readHistory(QSqlDatabase db)
{
    QList<QStandardItem *> items;
    // reading only: a missing table simply means an empty history
    if (db.open()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // rows past the bound, left by an older version, would freeze the completer; the rows
        // had their scheme cut, and an older version kept a password with a space after it
        query.prepare(QStringLiteral("select url from address where coalesce(length(url), 0) <= ?"));
        query.addBindValue(HISTORY_MAX_LENGTH);
        if (query.exec()) {
            const int url = query.record().indexOf(QStringLiteral("url"));
            while (query.next())
                items.append(new QStandardItem(withoutPassword(query.value(url).toString(), true)));
        }
    }
    db.close();
    return items;
}

void loadHistory(const QSqlDatabase &db, QStandardItemModel *model)
{
    // one insertion for the whole list: the completer hears of it once
    model->invisibleRootItem()->insertRows(model->rowCount(), readHistory(db));
}

void storeHistory(QSqlDatabase db, const QString &text, const QDateTime &when)
{
    if (openHistoryForWriting(db)) {
        // bound, not pasted: quotes, "%1" and semicolons in an address are stored as typed
        QSqlQuery query(db);
        query.prepare(QStringLiteral("insert into address(url, created_date) values(?, ?)"));
        query.addBindValue(text);
        query.addBindValue(historyTimestamp(when));
        query.exec();
    }
    db.close();
}

void clearHistory(QSqlDatabase db)
{
    if (openHistoryForWriting(db))
        QSqlQuery(db).exec(QStringLiteral("delete from address"));
    db.close();
}
