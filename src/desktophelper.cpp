// The helper that hands addresses to the desktop's handler from outside the browser's restriction.
#include "desktophelper.h"

#include <QDesktopServices>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

bool mayHandOn(const QByteArray &address)
{
    if (address.isEmpty() || address.size() > HANDED_ADDRESS_MAX)
        return false;
    // an encoded address is printable ASCII with no blank: no second line, no hidden part
    for (const char c : address) {
        if (c <= ' ' || c > '~')
            return false;
    }
    const int colon = address.indexOf(':');
    if (colon < 1 || !QChar::isLetter(address.at(0)))
        return false;
    for (int i = 1; i < colon; ++i) {
        const char c = address.at(i);
        if (!QChar::isLetterOrNumber(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    // what the browser shows itself; a handler would open a file or run a script for it
    static const QList<QByteArray> shownHere{"file", "data", "javascript", "blob", "about", "qrc", "ftp"};
    return !shownHere.contains(address.left(colon).toLower());
}

#ifdef Q_OS_LINUX
static int helperSocket = -1;

// One address a message, each started as a program of its own that we do not wait for.
[[noreturn]] static void serveDesktop(int socket)
{
    QByteArray message(HANDED_ADDRESS_MAX + 1, '\0');
    for (;;) {
        // a longer message comes cut to one byte over the bound, and is refused
        const ssize_t got = recv(socket, message.data(), message.size(), 0);
        if (got == 0)
            _exit(0);   // the browser has ended
        if (got < 0) {
            if (errno == EINTR)
                continue;
            _exit(1);
        }
        const QByteArray address = message.left(static_cast<int>(got));
        if (!mayHandOn(address))
            continue;
        const pid_t starter = fork();
        if (starter == 0) {
            setsid();
            if (fork() == 0) {
                const int nothing = open("/dev/null", O_RDONLY);
                dup2(nothing, STDIN_FILENO);
                execlp("xdg-open", "xdg-open", address.constData(), static_cast<char *>(nullptr));
                _exit(127);
            }
            _exit(0);
        }
        if (starter > 0)
            waitpid(starter, nullptr, 0);
    }
}
#endif

void startDesktopHelper()
{
#ifdef Q_OS_LINUX
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t helper = fork();
    if (helper == 0) {
        close(ends[0]);
        serveDesktop(ends[1]);
    }
    close(ends[1]);
    if (helper < 0) {
        close(ends[0]);
        return;
    }
    helperSocket = ends[0];
#endif
}

void openWithDesktop(const QUrl &url)
{
#ifdef Q_OS_LINUX
    const QByteArray address = url.toEncoded();
    if (helperSocket >= 0 && send(helperSocket, address.constData(), address.size(), MSG_NOSIGNAL) == address.size())
        return;
#endif
    // no helper, or it has gone: the desktop's handler then starts from here
    QDesktopServices::openUrl(url);
}
