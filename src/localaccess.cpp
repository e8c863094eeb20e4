// Which local files a page may load: no hidden ones, none of the browser's own, none the system makes.
#include "localaccess.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

// a name that starts with ".", as ".ssh" or ".bashrc"; "." and ".." only step through the path
static bool hasHiddenPart(const QString &path)
{
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) {
        return part.startsWith(QLatin1Char('.')) && part != QLatin1String(".") && part != QLatin1String("..");
    });
}

static bool isInside(const QString &path, const QString &folder)
{
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString inner = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.compare(folder, sensitivity) == 0 || path.startsWith(inner, sensitivity);
}

static bool isSystemMade(const QString &path)
{
    return isInside(path, QStringLiteral("/proc")) || isInside(path, QStringLiteral("/sys"))
        || isInside(path, QStringLiteral("/dev"));
}

bool pageMayLoadLocalFile(const QString &path, const QString &realPath, const QString &browserFolder,
                          bool usersOwn)
{
    if (usersOwn)
        return true;
    // both where the page points and where the links lead: a link to ".ssh" is as hidden
    const QString asked = QDir::cleanPath(QDir::fromNativeSeparators(path));
    for (const QString &place : {asked, QDir::fromNativeSeparators(realPath)}) {
        if (hasHiddenPart(place) || isInside(place, QDir::cleanPath(browserFolder)) || isSystemMade(place))
            return false;
    }
    return true;
}

bool isLiveFile(const QString &realPath, qint64 size)
{
    return size == 0 || isSystemMade(QDir::fromNativeSeparators(realPath));
}
