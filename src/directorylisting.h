// The pages shown for a local folder and for a local special file (a pipe, socket or device).
#pragma once

#include <QByteArray>
#include <QString>

// An HTML page (UTF-8) titled "Index of <folder>/": a link up to the parent folder, then the
// sub-folders and the files, each group by name, with size and local modification time.
// A special file shows its kind where a file's size stands.
// A folder that cannot be read gives a short page saying so.
QByteArray directoryListing(const QString &path);

// What a local path is when it is neither a folder nor a regular file: "pipe", "socket" or
// "device"; empty for folders, regular files and paths that do not exist. Opening such a path
// can wait forever or never end, so it is only ever looked at, never opened.
QString specialFileKind(const QString &path);

// The page shown instead of a special file: it says the file cannot be shown, and why.
QByteArray specialFilePage(const QString &path, const QString &kind);
