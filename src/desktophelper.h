// The helper that hands addresses to the desktop's handler from outside the browser's restriction.
#pragma once

#include <QByteArray>

class QUrl;

// the longest address the helper hands on
constexpr int HANDED_ADDRESS_MAX = 32768;

// Whether the helper hands this message to the desktop: one encoded absolute address, within
// the bound, of a scheme the browser gives other programs (never a local file, never an option).
bool mayHandOn(const QByteArray &address);

// Starts the helper (Linux). Call first in main, before any thread exists and before the process
// is restricted, so that the programs the desktop starts for the user are free.
void startDesktopHelper();

// Opens the address with the desktop's handler: through the helper when it runs, else as Qt does.
void openWithDesktop(const QUrl &url);
