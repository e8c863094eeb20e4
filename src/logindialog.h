// The login a server or the proxy asks for: a user name and a password, kept for this run only.
#pragma once

class QAuthenticator;
class QString;
class QWidget;

// Asks the user over `parent`. OK hands what was typed to the authenticator; Cancel leaves it
// untouched, so the reply ends with the server's own page, and gives false. `proxy` says who
// asks: the proxy (at `host`, when known) or the site at `host`. A login the authenticator holds
// was turned down: the dialog says so and keeps the user name.
bool askForLogin(QWidget *parent, const QString &host, bool proxy, QAuthenticator *authenticator);
