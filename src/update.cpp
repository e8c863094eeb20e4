// Version extraction and comparison for the update check.
#include "update.h"

#include <QStringList>
#include <QVector>

QString publishedVersion(const QString &page)
{
    const int marker = page.indexOf(QLatin1String(">version "));
    const int end = page.indexOf(QLatin1Char('<'), marker + 1);
    // without an end the length goes negative, which takes the rest of the page
    const QString element = page.mid(marker + 1, end - marker - 1);
    return element.mid(element.indexOf(QLatin1Char(' ')) + 1);
}

static QVector<int> versionParts(const QString &version)
{
    QVector<int> parts;
    const QStringList texts = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (const QString &part : texts)
        parts.append(part.toInt());   // not a number: 0
    return parts;
}

bool isNewerVersion(const QString &running, const QString &published)
{
    const QVector<int> local = versionParts(running);
    const QVector<int> remote = versionParts(published);
    for (int i = 0; i < qMax(local.size(), remote.size()); ++i) {
        const int l = local.value(i);
        const int r = remote.value(i);
        if (r != l)
            return r > l;
    }
    return false;
}
