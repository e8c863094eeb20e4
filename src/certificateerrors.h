// Certificates the network layer would not trust: why, in plain words, the page and the question
// that say so, and the ones the user let through for this run.
#pragma once

#include <QHash>
#include <QList>
#include <QSslError>
#include <QString>
#include <QUrl>
#include <QWebPage>

class QWidget;

// Why the certificate of `host` was refused, in sentences naming the host: one no one known
// vouches for, one out of its dates, one made for other hosts (a few of them named), or the
// network layer's own words for anything else.
QString certificateProblem(const QList<QSslError> &errors, const QString &host);

// The page shown in place of one whose certificate was refused.
void certificateErrorPage(const QString &host, const QString &problem, QWebPage::ErrorPageExtensionReturn *output);

// Asks over `parent` whether to go on to `host` all the same; true once the user chose to.
bool askContinueDespiteCertificate(QWidget *parent, const QString &host, const QString &problem, int inputDelay);

// What the user let through, for as long as the browser runs and never on disk, and why the
// latest replies failed, for their error pages.
class CertificateExceptions
{
public:
    // every one of `errors` is one the user let through for `host`, for the same certificate
    bool allowed(const QString &host, const QList<QSslError> &errors) const;
    void allow(const QString &host, const QList<QSslError> &errors);

    void failed(const QUrl &url, const QString &problem);
    // why the latest reply for `url` failed, taken out; empty when it failed for nothing of ours
    QString takeFailure(const QUrl &url);

private:
    QHash<QString, QList<QSslError>> exceptions;
    QHash<QUrl, QString> failures;
};
