// The names and version the browser shows to the user, its settings file and the update check.
#pragma once

#include <QString>

extern const QString APP_ID;
extern const QString APP_NAME;
extern const QString APP_VERSION;
extern const QString APP_TITLE;
extern const QString APP_URL;
