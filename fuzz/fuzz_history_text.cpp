// Fuzzes what the history stores: the text of an address and the time stamp of a visit.
#include "history.h"
#include "check.h"

#include <QRegularExpression>
#include <cstring>

// the bytes as an instant: the first eight as milliseconds, in the years that print with four digits
static QDateTime fuzzInstant(const uint8_t *data, size_t size)
{
    qint64 msecs = 0;
    std::memcpy(&msecs, data, qMin(size, sizeof msecs));
    const qint64 first = -62135596800000LL;   // 0001-01-01 00:00 UTC
    const qint64 end = 253402300800000LL;     // 10000-01-01 00:00 UTC
    msecs = first + qint64(quint64(msecs) % quint64(end - first));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString address = fuzzText(data, size);
    const QString stored = historyText(address);
    check(stored.size() <= address.size(), "the stored text is never longer than the address");
    // no "user:password@" is left where the stored text starts: a ":" before the last "@"
    const QString authority = stored.section(QRegularExpression(QStringLiteral("[/?#\\s]")), 0, 0);
    check(!authority.left(qMax(0, authority.lastIndexOf(QLatin1Char('@')))).contains(QLatin1Char(':')),
          "no password is stored");
    // after the scheme, the password runs to the last "@" before the path, spaces included
    static const QRegularExpression passwordAfterScheme(QStringLiteral("^[^\\s/?#:]*:[^/?#]*@"));
    if (address.contains(QLatin1String("://")))
        check(!passwordAfterScheme.match(stored).hasMatch(), "no password is stored, spaces included");
    // with no "@", encoded or not, there is no password to take out: only the scheme goes
    if (!address.contains(QLatin1Char('@')) && !address.contains(QLatin1String("%40"), Qt::CaseInsensitive)) {
        check(address.endsWith(stored), "the stored text is the end of the address");
        if (!address.contains(QLatin1String("://")))
            check(stored == address, "an address without a scheme is stored as typed");
        else
            check(address.size() - stored.size() == address.indexOf(QLatin1String("://")) + 3,
                  "only the part up to the first \"://\" goes");
    }

    // the table's time stamps sort as text and read back as the same second
    const QDateTime when = fuzzInstant(data, size);
    const QString stamp = historyTimestamp(when);
    check(stamp.size() == 19, "a time stamp has a fixed width");
    const QDate day = QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(stamp.mid(11), QStringLiteral("hh:mm:ss"));
    check(day == when.date() && time == when.time().addMSecs(-when.time().msec()),
          "a time stamp reads back as the same second");
    return 0;
}
