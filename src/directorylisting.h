// The page shown for a local folder: its sub-folders and files, each linked.
#pragma once

#include <QByteArray>
#include <QString>

// An HTML page (UTF-8) titled "Index of <folder>/": a link up to the parent folder, then the
// sub-folders and the files, each group by name, with size and local modification time.
// A folder that cannot be read gives a short page saying so.
QByteArray directoryListing(const QString &path);
