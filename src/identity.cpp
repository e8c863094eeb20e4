// The identity constants; defined in one unit so APP_TITLE is built after its parts.
#include "identity.h"

const QString APP_ID = QStringLiteral("tesk");
const QString APP_NAME = QStringLiteral("Tesk Browser");
const QString APP_VERSION = QStringLiteral("3.0");
const QString APP_TITLE = APP_NAME + QStringLiteral(" version ") + APP_VERSION;
const QString APP_URL = QStringLiteral("http://tesk-browser.org/");
