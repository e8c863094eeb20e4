// Which local files a page may load, and which ones are read without waiting on them.
#pragma once

#include <QString>

// Whether a load of the local file at `path` (as asked for; `realPath`: where its links lead,
// empty when it does not exist) may read it. A page, whatever asks (a picture, a style sheet, a
// script, a frame), gets nothing whose path has a hidden part, nothing from `browserFolder`
// (where the history and the settings live) and nothing the system makes up under /proc, /sys and
// /dev. `usersOwn`: the main frame's own load that the user or the window started, which may
// open any of these, as the user may in any other program.
bool pageMayLoadLocalFile(const QString &path, const QString &realPath, const QString &browserFolder,
                          bool usersOwn);

// A file the system makes up as it is read, which may keep a reader waiting: anything under
// /proc, /sys or /dev, and any file whose size the system gives as 0.
bool isLiveFile(const QString &realPath, qint64 size);
