// Where the browser's own process may read, write and start programs once it runs, decided from
// the folders found at start; and the page shown for the user's secret stores, which it never opens.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// What may be done beneath a place: each right holds for the place and everything in it.
enum PlaceAccess : unsigned {
    ListFolders = 1,    // see the names in a folder
    ReadFiles = 2,
    RunPrograms = 4,
    ChangeFiles = 8,    // write, create, remove, rename, and use devices
};

struct Place
{
    QString path;
    unsigned access = 0;   // PlaceAccess flags
    bool operator==(const Place &other) const { return path == other.path && access == other.access; }
};

struct ConfinementFacts
{
    QString home;
    QString browserFolder;   // the settings and the history live here
    QString cacheFolder;     // the browser's own, where its libraries keep their caches
    // the names in each folder on the way to a secret store, as they stood at start
    QMap<QString, QStringList> entries;
};

// The home folder's stores of keys, passwords and other browsers' profiles.
QStringList secretStores(const QString &home);

// The folders above a secret store: their names are read at start, since reading is granted
// entry by entry around each store.
QStringList foldersOnTheWay(const QString &home);

// Every place the process may use once it runs, in path order, each path once: all but the secret
// stores may be read, programs run only from the system's folders, and files change only beneath
// the browser's folder, its cache folder and the devices.
QVector<Place> allowedPlaces(const ConfinementFacts &facts);

// Whether a local path is a secret store or lies within one.
bool isSecretStore(const QString &path, const QString &home);

// The page shown instead of a secret store's file or folder.
QByteArray secretStorePage(const QString &path);
