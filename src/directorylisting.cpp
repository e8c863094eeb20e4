// The page shown for a local folder.
#include "directorylisting.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

// a link target inside an attribute: percent-encoded, so "#", "?" and blanks stay in the name
static QString fileHref(const QString &path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()).toHtmlEscaped();
}

QByteArray directoryListing(const QString &path)
{
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    const QString shown = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Index of ")
        + shown.toHtmlEscaped()
        + QStringLiteral("</title>\n<style>td { padding: 0 1em 0 0; } td.size { text-align: right; }</style>"
                         "</head><body>\n<h1>Index of ")
        + shown.toHtmlEscaped() + QStringLiteral("</h1>\n");

    QDir dir(folder);
    if (!dir.isRoot()) {
        html += QStringLiteral("<p><a class=\"parent\" href=\"") + fileHref(QFileInfo(folder).path())
            + QStringLiteral("\">Parent folder</a></p>\n");
    }
    if (!dir.isReadable()) {
        html += QStringLiteral("<p>This folder cannot be read.</p>\n</body></html>\n");
        return html.toUtf8();
    }

    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    const QLocale locale;
    html.reserve(html.size() + entries.size() * 300);
    html += QStringLiteral("<table>\n");
    for (const QFileInfo &entry : entries) {
        const bool isFolder = entry.isDir();
        html += QStringLiteral("<tr><td><a href=\"") + fileHref(entry.absoluteFilePath()) + QStringLiteral("\">")
            + entry.fileName().toHtmlEscaped() + (isFolder ? QStringLiteral("/") : QString())
            + QStringLiteral("</a></td><td class=\"size\">")
            + (isFolder ? QString() : locale.formattedDataSize(entry.size()))
            + QStringLiteral("</td><td>")
            + entry.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
            + QStringLiteral("</td></tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html.toUtf8();
}
