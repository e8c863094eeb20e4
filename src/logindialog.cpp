// The login dialog: who asks and the realm they name, a user name and a password.
#include "logindialog.h"

#include "pagetext.h"

#include <QAuthenticator>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// The realm a server names, as the dialog shows it: UTF-8 when it is, on one line, its hidden
// characters as codes, and short.
static QString shownRealm(const QString &realm)
{
    // the network layer reads the realm's bytes as Latin-1; a server that sent UTF-8 meant UTF-8
    const QByteArray bytes = realm.toLatin1();
    QString text = QString::fromLatin1(bytes) == realm && isUtf8(bytes) ? QString::fromUtf8(bytes) : realm;
    // a right-to-left override would make "evil gnikool" read "looking live"
    text = withHiddenCharactersShown(text).simplified();
    // enough to tell realms apart; a longer one would push the line naming the host off screen
    const int bound = 100;
    if (text.size() > bound) {
        text.truncate(text.at(bound - 2).isHighSurrogate() ? bound - 2 : bound - 1);
        text += QChar(0x2026);
    }
    return text;
}

bool askForLogin(QWidget *parent, const QString &host, bool proxy, QAuthenticator *authenticator)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Log in"));

    // the network layer names no host for a plain HTTP proxy
    QString text = proxy ? QStringLiteral("The proxy %1").arg(host).trimmed() : host;
    text += QStringLiteral(" asks for a user name and password.");
    if (!authenticator->realm().isEmpty())
        text += QStringLiteral(" Realm: \"%1\"").arg(shownRealm(authenticator->realm()));
    // the network layer hands back the login it last sent when the server turned it down, and a
    // user name from the address alone, which was never sent
    const bool refused = !authenticator->user().isEmpty() && !authenticator->password().isEmpty();
    if (refused)
        text += QStringLiteral("\nThe user name or password was not accepted.");
    auto *prompt = new QLabel(text);
    prompt->setObjectName(QStringLiteral("prompt"));
    // the host and the realm come from the network: shown as text, never as markup
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    auto *user = new QLineEdit;
    user->setObjectName(QStringLiteral("userName"));
    user->setText(authenticator->user());
    auto *password = new QLineEdit;
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto *form = new QFormLayout(dialog);
    form->addRow(prompt);
    form->addRow(QStringLiteral("User name:"), user);
    form->addRow(QStringLiteral("Password:"), password);
    form->addRow(buttons);
    (user->text().isEmpty() ? user : password)->setFocus(Qt::OtherFocusReason);

    // the window may go while the dialog is up, and the dialog with it
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (accepted) {
        authenticator->setUser(user->text());
        authenticator->setPassword(password->text());
    }
    delete dialog;
    return accepted;
}
