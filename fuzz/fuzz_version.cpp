// Fuzzes the update check's rules: the version read from the project page, and which version is newer.
#include "update.h"
#include "check.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // the whole input is a page; its first three lines are also three versions
    const QString page = fuzzText(data, size);
    const QString published = publishedVersion(page);
    check(published.size() <= page.size(), "the version is never longer than the page");
    check(page.contains(published), "the version is text of the page");
    if (page.contains(QLatin1String(">version ")))
        check(!published.contains(QLatin1Char('<')), "the version ends before the next tag");

    const QStringList lines = page.split(QLatin1Char('\n'));
    const QString a = lines.value(0);
    const QString b = lines.value(1);
    const QString c = lines.value(2);
    check(!isNewerVersion(a, a), "no version is newer than itself");
    const bool aToB = isNewerVersion(a, b);
    const bool bToA = isNewerVersion(b, a);
    check(!(aToB && bToA), "of two versions at most one is newer");
    // missing parts count 0: "3.1" and "3.1.0" are the same release
    check(isNewerVersion(a, b + QLatin1String(".0")) == aToB, "a trailing \".0\" changes nothing");
    check(isNewerVersion(a + QLatin1String(".0"), b) == aToB, "a trailing \".0\" on ours changes nothing");
    if (aToB && isNewerVersion(b, c))
        check(isNewerVersion(a, c), "newer than newer is newer");
    return 0;
}
