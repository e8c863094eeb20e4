// Holds the browser's own process to its allowed places with the Linux kernel's Landlock.
#include "landlock.h"

#include "confinement.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// what older kernel headers lack
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#endif
#ifndef LANDLOCK_SCOPE_SIGNAL
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace {

// the attributes as the newest kernels read them: an older one takes the start, the rest zero
struct RulesetAttributes
{
    __u64 handledAccessFs = 0;
    __u64 handledAccessNet = 0;
    __u64 scoped = 0;
};

constexpr __u64 changeRights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR
    | LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR
    | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO
    | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM | LANDLOCK_ACCESS_FS_REFER
    | LANDLOCK_ACCESS_FS_TRUNCATE | LANDLOCK_ACCESS_FS_IOCTL_DEV;
// a rule for a single file takes only these
constexpr __u64 fileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE
    | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_TRUNCATE | LANDLOCK_ACCESS_FS_IOCTL_DEV;

// what each version of Landlock can hold a process to
__u64 fsRightsOf(int abi)
{
    __u64 rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (abi >= 5)
        rights |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    return rights;
}

__u64 fsRightsFor(unsigned access)
{
    __u64 rights = 0;
    if (access & ListFolders)
        rights |= LANDLOCK_ACCESS_FS_READ_DIR;
    if (access & ReadFiles)
        rights |= LANDLOCK_ACCESS_FS_READ_FILE;
    if (access & RunPrograms)
        rights |= LANDLOCK_ACCESS_FS_EXECUTE;
    if (access & ChangeFiles)
        rights |= changeRights;
    return rights;
}

ConfinementFacts factsAtStart()
{
    ConfinementFacts facts;
    facts.home = QDir::homePath();
    // where the window keeps the settings and the history, as the application object will say
    facts.browserFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    // the libraries keep their caches in one folder of the browser's own: the media stack its
    // plugin list and the sound or film it buffers, the fonts theirs; no other program reads them
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    facts.cacheFolder = (QDir::isAbsolutePath(cache) ? cache : facts.home + QStringLiteral("/.cache"))
        + QStringLiteral("/tesk");
    // a place must be there to be granted
    QDir().mkpath(facts.cacheFolder);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(facts.cacheFolder));
    const QStringList onTheWay = foldersOnTheWay(facts.home);
    for (const QString &folder : onTheWay)
        facts.entries.insert(folder, QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot));
    return facts;
}

void addPlace(int ruleset, const Place &place, __u64 handled)
{
    const int fd = open(QFile::encodeName(place.path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return;   // not there: nothing to grant
    struct stat status;
    __u64 rights = fsRightsFor(place.access) & handled;
    if (fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode))
        rights &= fileRights;
    landlock_path_beneath_attr rule{rights, fd};
    // a place the kernel refuses stays closed, which is the safe side
    if (rights)
        syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    close(fd);
}

}   // namespace

void confineProcess()
{
    const int abi = static_cast<int>(syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION));
    if (abi < 1) {
        qDebug() << "confinement: the kernel offers no Landlock; the browser runs unrestricted";
        return;
    }
    RulesetAttributes attributes;
    attributes.handledAccessFs = fsRightsOf(abi);
    // no listening socket: the browser only ever connects
    if (abi >= 4)
        attributes.handledAccessNet = LANDLOCK_ACCESS_NET_BIND_TCP;
    // no signals to the user's other programs; abstract sockets stay open, as the X server and
    // some session buses listen on them
    if (abi >= 6)
        attributes.scoped = LANDLOCK_SCOPE_SIGNAL;
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0) {
        qDebug() << "confinement: Landlock refused the rules:" << strerror(errno) << "; the browser runs unrestricted";
        return;
    }
    const QVector<Place> places = allowedPlaces(factsAtStart());
    for (const Place &place : places)
        addPlace(ruleset, place, attributes.handledAccessFs);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || syscall(SYS_landlock_restrict_self, ruleset, 0) != 0)
        qDebug() << "confinement: Landlock could not be applied:" << strerror(errno) << "; the browser runs unrestricted";
    close(ruleset);
}
