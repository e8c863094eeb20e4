// The pages shown for a local folder and for a local special file.
#include "directorylisting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// a link target inside an attribute: percent-encoded, so "#", "?" and blanks stay in the name
static QString fileHref(const QString &path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()).toHtmlEscaped();
}

// rows in the first piece: a screen and more, so the page shows before the rest is made
static const int FIRST_PIECE_ROWS = 100;
static const int PIECE_ROWS = 500;

bool directoryListingPieces(const QString &path, const std::function<bool(const QByteArray &)> &take)
{
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    const QString shown = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Index of ")
        + shown.toHtmlEscaped()
        + QStringLiteral("</title>\n<style>td { padding: 0 1em 0 0; } td.size { text-align: right; }"
                         // a table per piece, of fixed columns: the engine lays out each alone,
                         // and they line up
                         " table { table-layout: fixed; width: 100%; border-spacing: 0; }"
                         " td:first-child { word-wrap: break-word; } td.size { width: 7em; } td + td + td { width: 9em; }"
                         " td + td { white-space: nowrap; }"
                         "</style>"
                         "</head><body>\n<h1>Index of ")
        + shown.toHtmlEscaped() + QStringLiteral("</h1>\n");

    QDir dir(folder);
    if (!dir.isRoot()) {
        html += QStringLiteral("<p><a class=\"parent\" href=\"") + fileHref(QFileInfo(folder).path())
            + QStringLiteral("\">Parent folder</a></p>\n");
    }
    if (!dir.isReadable()) {
        html += QStringLiteral("<p>This folder cannot be read.</p>\n</body></html>\n");
        return take(html.toUtf8());
    }

    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    const QLocale locale;
    html += QStringLiteral("<table>\n");
    int rows = 0;
    int pieceRows = FIRST_PIECE_ROWS;
    for (const QFileInfo &entry : entries) {
        const bool isFolder = entry.isDir();
        // Qt calls a file neither folder nor regular when it is special: only those need a look
        const QString kind = isFolder || entry.isFile() ? QString() : specialFileKind(entry.absoluteFilePath());
        html += QStringLiteral("<tr><td><a href=\"") + fileHref(entry.absoluteFilePath()) + QStringLiteral("\">")
            + entry.fileName().toHtmlEscaped() + (isFolder ? QStringLiteral("/") : QString())
            + QStringLiteral("</a></td><td class=\"size\">")
            + (isFolder ? QString() : kind.isEmpty() ? locale.formattedDataSize(entry.size()) : kind)
            + QStringLiteral("</td><td>")
            + entry.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
            + QStringLiteral("</td></tr>\n");
        if (++rows == pieceRows) {
            html += QStringLiteral("</table>\n");
            if (!take(html.toUtf8()))
                return false;
            html = QStringLiteral("<table>\n");
            rows = 0;
            pieceRows = PIECE_ROWS;
        }
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return take(html.toUtf8());
}

QByteArray directoryListing(const QString &path)
{
    QByteArray html;
    directoryListingPieces(path, [&html](const QByteArray &piece) {
        html += piece;
        return true;
    });
    return html;
}

QString specialFileKind(const QString &path)
{
#ifdef Q_OS_UNIX
    // stat follows a link as opening would; it never waits on what is at the other end
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("pipe");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("socket");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("device");
#else
    Q_UNUSED(path)
#endif
    return QString();
}

QByteArray specialFilePage(const QString &path, const QString &kind)
{
    const QString name = path.toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Cannot show %1</title>"
                          "</head><body>\n<h1>Cannot show %1</h1>\n<p>This is a %2, not a file: it cannot be shown.</p>\n"
                          "</body></html>\n")
        .arg(name, kind)
        .toUtf8();
}
