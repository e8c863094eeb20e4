// The login dialog: who asks and the realm they name, a user name and a password.
#include "logindialog.h"

#include <QAuthenticator>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

void askForLogin(QWidget *parent, const QString &host, bool proxy, QAuthenticator *authenticator)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Log in"));

    // the network layer names no host for a plain HTTP proxy
    QString text = proxy ? QStringLiteral("The proxy %1").arg(host).trimmed() : host;
    text += QStringLiteral(" asks for a user name and password.");
    if (!authenticator->realm().isEmpty())
        text += QStringLiteral(" Realm: \"%1\"").arg(authenticator->realm());
    auto *prompt = new QLabel(text);
    prompt->setObjectName(QStringLiteral("prompt"));
    // the host and the realm come from the network: shown as text, never as markup
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    auto *user = new QLineEdit;
    user->setObjectName(QStringLiteral("userName"));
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
    user->setFocus(Qt::OtherFocusReason);

    // the window may go while the dialog is up, and the dialog with it
    if (dialog->exec() == QDialog::Accepted && dialog) {
        authenticator->setUser(user->text());
        authenticator->setPassword(password->text());
    }
    delete dialog;
}
