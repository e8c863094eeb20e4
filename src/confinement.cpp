// Where the browser's own process may read, write and start programs once it runs, decided from
// the folders found at start; and the page shown for the user's secret stores, which it never opens.
#include "confinement.h"

#include <QDir>
#include <QFileInfo>

static QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QStringList secretStores(const QString &home)
{
    QStringList stores;
    for (const char *store : {".ssh", ".gnupg", ".password-store", ".netrc", ".local/share/keyrings", ".mozilla",
                              ".config/chromium", ".config/google-chrome"})
        stores << childPath(QDir::cleanPath(home), QLatin1String(store));
    return stores;
}

QStringList foldersOnTheWay(const QString &home)
{
    QStringList folders;
    const QStringList stores = secretStores(home);
    for (const QString &store : stores) {
        for (QString folder = QFileInfo(store).path(); !folders.contains(folder); folder = QFileInfo(folder).path()) {
            folders << folder;
            if (folder == QLatin1String("/"))
                break;
        }
    }
    folders.sort();
    return folders;
}

QVector<Place> allowedPlaces(const ConfinementFacts &facts)
{
    QMap<QString, unsigned> access;
    const QStringList stores = secretStores(facts.home);
    const QStringList onTheWay = foldersOnTheWay(facts.home);
    // a folder's rights reach everything beneath it: a folder on the way may only be listed, and
    // each of its entries but the stores is read as a whole; what appears there later stays unread
    for (const QString &folder : onTheWay) {
        access[folder] |= ListFolders;
        for (const QString &name : facts.entries.value(folder)) {
            if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
                continue;
            const QString path = childPath(folder, name);
            if (!stores.contains(path) && !onTheWay.contains(path))
                access[path] |= ListFolders | ReadFiles;
        }
    }
    for (const char *system : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"})
        access[QLatin1String(system)] |= ListFolders | ReadFiles | RunPrograms;
    // the history and the settings; the libraries' caches; sound and video devices and their
    // shared memory
    const unsigned change = ListFolders | ReadFiles | ChangeFiles;
    access[QDir::cleanPath(facts.browserFolder)] |= change;
    access[QDir::cleanPath(facts.cacheFolder)] |= change;
    access[QStringLiteral("/dev")] |= change;

    QVector<Place> places;
    for (auto it = access.cbegin(); it != access.cend(); ++it)
        places.append({it.key(), it.value()});
    return places;
}

// a link elsewhere leads into the store it points at
static QString realPath(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(path) : real;
}

bool isSecretStore(const QString &path, const QString &home)
{
    const QString real = realPath(path);
    const QStringList stores = secretStores(realPath(home));
    for (const QString &store : stores) {
        if (real == store || real.startsWith(store + QLatin1Char('/')))
            return true;
    }
    return false;
}

QByteArray secretStorePage(const QString &path)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Not opened: %1</title>"
                          "</head><body>\n<h1>Not opened: %1</h1>\n<p>This place holds keys, passwords or another "
                          "browser's data. Tesk Browser does not open it, so that no page can read it.</p>\n"
                          "</body></html>\n")
        .arg(path.toHtmlEscaped())
        .toUtf8();
}
