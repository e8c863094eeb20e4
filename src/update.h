// Reading the published version from the project page, and deciding whether it is newer.
#pragma once

#include <QString>

// The text after ">version " up to the next "<", without its first word.
QString publishedVersion(const QString &page);

// Compared part by part in order of significance, missing parts counting 0,
// and a part that is not a number counting 0 too.
bool isNewerVersion(const QString &running, const QString &published);
