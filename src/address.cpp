// Address resolution: local files, search words, bare host names and full addresses.
#include "address.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

const QString SEARCH_HOST = QStringLiteral("www.google.com");

QUrl resolveAddress(const QString &req, const PathExists &pathExists)
{
    QString text = req;
#ifdef Q_OS_WIN
    text.replace(QStringLiteral("file:///"), QString());
#else
    // absolute paths start with "/" here: keep it, so a shown file address opens again
    text.replace(QStringLiteral("file:///"), QStringLiteral("/"));
#endif

    if (pathExists(text)) {
        // relative to the working directory, as the existence test saw it
        return QUrl::fromLocalFile(QDir::isAbsolutePath(text) ? text : QDir::current().absoluteFilePath(text));
    }
    // the desktop hands file addresses over percent-encoded ("my%20page.html"), and help links
    // carry an anchor or a query: the file decides, the address is kept whole
    if (req.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QUrl url(req, QUrl::TolerantMode);
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && pathExists(path))
            return url;
    }

    if (text.contains(QLatin1Char(' '))) {
        // the words reach the search site as typed: a typed "&", "#", "+" or "%" is part of
        // the words, not of the address; only the spaces between them become "+"
        QStringList words = text.split(QLatin1Char(' '));
        for (QString &word : words)
            word = QString::fromLatin1(QUrl::toPercentEncoding(word));
        return QUrl(QStringLiteral("https://") + SEARCH_HOST + QStringLiteral("/search?q=") + words.join(QLatin1Char('+'))
                        + QStringLiteral("&ie=utf-8&oe=utf-8&aq=t&rls=tesk&client=tesk"),
                    QUrl::TolerantMode);
    }

    // a scheme the view loads itself is one in any letter case: "HTTP://" is no host named "http"
    static const QStringList ownSchemes{QStringLiteral("http://"), QStringLiteral("https://"),
                                        QStringLiteral("ftp://"), QStringLiteral("file:")};
    for (const QString &scheme : ownSchemes)
        if (req.startsWith(scheme, Qt::CaseInsensitive))
            return QUrl(req, QUrl::TolerantMode);

    if (!req.contains(QLatin1String("http://")) && !req.contains(QLatin1String("https://")))
        return QUrl(QStringLiteral("http://") + req, QUrl::TolerantMode);

    return QUrl(req, QUrl::TolerantMode);
}

QString shownAddress(const QUrl &url)
{
    return url.toString(QUrl::RemovePassword);
}

QUrl resolveAddress(const QString &req)
{
    return resolveAddress(req, [](const QString &path) { return QFileInfo::exists(path); });
}
