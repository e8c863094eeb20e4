// The pages shown for a local folder and for a local special file (a pipe, socket or device).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// An HTML page (UTF-8) titled "Index of <folder>/": a link up to the parent folder, then the
// sub-folders and the files, each group by name, with size and local modification time.
// A special file shows its kind where a file's size stands.
// A folder that cannot be read gives a short page saying so.
QByteArray directoryListing(const QString &path);

// The same page in pieces, each whole UTF-8, handed to `take` as they are made: the head and the
// first screen of rows first, so a large folder shows before it is all listed. `take` returns
// false to stop; the result is false when it did.
bool directoryListingPieces(const QString &path, const std::function<bool(const QByteArray &)> &take);

// What a local path is when it is neither a folder nor a regular file: "pipe", "socket" or
// "device"; empty for folders, regular files and paths that do not exist. Opening such a path
// can wait forever or never end, so it is only ever looked at, never opened.
QString specialFileKind(const QString &path);

// The page shown instead of a special file: it says the file cannot be shown, and why.
QByteArray specialFilePage(const QString &path, const QString &kind);
