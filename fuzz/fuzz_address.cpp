// Fuzzes the address rules: what a typed text resolves to, against a fake file system.
#include "address.h"
#include "check.h"

#include <QDir>
#include <QStringList>

// any path under /srv "exists", so the fuzzer can vary the names of existing files freely
static bool fakePathExists(const QString &path)
{
    return path.startsWith(QLatin1String("/srv/")) || path.startsWith(QLatin1String("srv/"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = fuzzText(data, size);
    QString existing;
    const QUrl url = resolveAddress(typed, [&](const QString &path) {
        const bool exists = fakePathExists(path);
        if (exists)
            existing = path;
        return exists;
    });

    if (!existing.isEmpty()) {
        // the file that exists is the file that opens, whatever characters its name has
        check(url.isLocalFile(), "an existing path opens as a local file");
        const QString absolute = QDir::isAbsolutePath(existing) ? existing : QDir::current().absoluteFilePath(existing);
        check(url.toLocalFile() == absolute, "the local file is the path that exists");
        return 0;
    }

    // a typed text reaches no other scheme than http(s) unless it names it itself, in any letter case
    const QString lower = typed.toLower();
    const bool namesScheme = lower.contains(QLatin1String("http://")) || lower.contains(QLatin1String("https://"))
        || lower.contains(QLatin1String("ftp://")) || lower.contains(QLatin1String("file:"));
    if (!namesScheme) {
        const QString scheme = url.scheme();
        check(scheme == QLatin1String("http") || scheme == QLatin1String("https"),
              "a text naming no web scheme becomes an http(s) address");
    }

    // no address the user sees carries a password: neither a resolved one nor one the page reached
    for (const QUrl &address : {url, QUrl(typed, QUrl::TolerantMode)})
        check(QUrl(shownAddress(address), QUrl::TolerantMode).password().isEmpty(), "a shown address has no password");

    // search words go to the search service and nowhere else, and arrive there as typed
    if (typed.contains(QLatin1Char(' '))) {
        check(url.scheme() == QLatin1String("https"), "a search is sent over https");
        check(url.host() == SEARCH_HOST, "a search goes to the search service");
        check(url.path() == QLatin1String("/search"), "a search asks for /search");
        const QString query = url.query(QUrl::FullyEncoded);
        const QString keys = QStringLiteral("&ie=utf-8&oe=utf-8&aq=t&rls=tesk&client=tesk");
        check(query.startsWith(QLatin1String("q=")) && query.endsWith(keys), "the words come first, the keys last");
        // as the site reads the value: "+" is a space, then the percent escapes
        QStringList words = query.mid(2, query.size() - 2 - keys.size()).split(QLatin1Char('+'));
        for (QString &word : words) {
            const QByteArray bytes = QByteArray::fromPercentEncoding(word.toLatin1());
            word = QString::fromUtf8(bytes.constData(), bytes.size());   // a typed NUL stays a character
        }
        check(words.join(QLatin1Char(' ')) == QString(typed).replace(QLatin1String("file:///"), QLatin1String("/")),
              "the search site reads the words as typed");
    }
    return 0;
}
