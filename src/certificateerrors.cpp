// Certificates the network layer would not trust: the reason in plain words, the page and the
// question that give it, and the exceptions the user made for this run.
#include "certificateerrors.h"

#include "pagedialogs.h"

#include <QLocale>
#include <QSslCertificate>
#include <algorithm>

// The single character that ends a name shownName had to cut.
static const QChar ellipsis(0x2026);

// A name from the network, as we show it: on one line, nothing hidden in it, and short.
static QString shownName(const QString &name, int most)
{
    // Every character that is unprintable or any kind of space, line breaks included, becomes "?",
    // so the shown text has exactly as many characters as the name.
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name)
        shown += c.isPrint() && !c.isSpace() ? c : QLatin1Char('?');
    // The cut keeps room for the ellipsis: with most at 60, a 70-character name keeps its first 59
    // characters plus "…", 60 in all.
    return shown.size() <= most ? shown : shown.left(most - 1) + ellipsis;
}

static QString shownDate(const QDateTime &when)
{
    // The C locale gives English month names whatever the user's locale, and the day is the UTC
    // one, not the local one.
    return QLocale::c().toString(when.toUTC().date(), QStringLiteral("d MMMM yyyy"));
}

// The hosts a certificate was made for: a few of them, each cut short, and how many more.
static QString madeFor(const QSslCertificate &certificate)
{
    // the map hands out the names of one kind last first
    const auto alternative = certificate.subjectAlternativeNames();
    // Reversing puts each kind back in insertion order; DNS names come before IP addresses.
    QStringList names = alternative.values(QSsl::DnsEntry);
    std::reverse(names.begin(), names.end());
    QStringList addresses = alternative.values(QSsl::IpAddressEntry);
    std::reverse(addresses.begin(), addresses.end());
    names += addresses;
    // The subject's common names count only when the certificate lists no alternative names at
    // all.
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    if (names.isEmpty())
        return QStringLiteral("was made for another host");
    const int shown = 3;
    QStringList listed = names.mid(0, shown);
    for (QString &name : listed)
        name = shownName(name, 60);
    QString text = QStringLiteral("was made for %1").arg(listed.join(QStringLiteral(", ")));
    // With five names, three are listed and " and 2 more" follows.
    if (names.size() > shown)
        text += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return text;
}

QString certificateProblem(const QList<QSslError> &errors, const QString &host)
{
    // one clause per kind of fault, in this order, however often the chain repeats it
    enum Kind { OtherHost, Expired, NotYetValid, Unvouched, Other };
    // A QMap iterates by key, so clauses come out in the enum's order, not the order of the
    // errors; add drops a clause only when its text is identical.
    QMap<Kind, QStringList> clauses;
    const auto add = [&clauses](Kind kind, const QString &clause) {
        if (!clauses[kind].contains(clause))
            clauses[kind] << clause;
    };
    for (const QSslError &error : errors) {
        const QSslCertificate certificate = error.certificate();
        switch (error.error()) {
        case QSslError::HostNameMismatch:
            // Two expired certificates in one chain with different dates give two Expired clauses;
            // with the same date, one.
            add(OtherHost, madeFor(certificate) + QStringLiteral(", not for ") + shownName(host, 100));
            break;
        case QSslError::CertificateExpired:
            add(Expired, QStringLiteral("expired on ") + shownDate(certificate.expiryDate()));
            break;
        case QSslError::CertificateNotYetValid:
            add(NotYetValid, QStringLiteral("is not valid before ") + shownDate(certificate.effectiveDate()));
            break;
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            add(Unvouched, QStringLiteral("is vouched for by no one this browser knows: it signed itself, "
                                          "or whoever signed it is unknown"));
            break;
        case QSslError::CertificateRevoked:
            add(Other, QStringLiteral("was revoked by whoever signed it"));
            break;
        default: {
            // the network layer has no words for some of its errors
            const QString why = error.errorString();
            // Qt's own text for UnspecifiedError counts as saying nothing, so it is not repeated
            // to the user.
            const bool unsaid = why.isEmpty() || why == QSslError(QSslError::UnspecifiedError).errorString();
            add(Other, unsaid ? QStringLiteral("was refused") : QStringLiteral("was refused (%1)").arg(why));
        }
        }
    }
    QStringList all;
    for (const QStringList &kind : qAsConst(clauses))
        all += kind;
    // An empty error list still yields a sentence.
    if (all.isEmpty())
        all << QStringLiteral("was refused");
    // The first clause completes the sentence naming the host, and each later one is a sentence of
    // its own, e.g. "The certificate of h was made for a, not for h. It is vouched for by no
    // one…".
    QString text = QStringLiteral("The certificate of %1 %2.").arg(shownName(host, 100), all.takeFirst());
    for (const QString &clause : qAsConst(all))
        text += QStringLiteral(" It %1.").arg(clause);
    return text;
}

void certificateErrorPage(const QString &host, const QString &problem, QWebPage::ErrorPageExtensionReturn *output)
{
    // Both the host and the problem are escaped, since both come from the network and land in
    // HTML.
    const QString name = shownName(host, 100).toHtmlEscaped();
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Certificate problem: %1</title>"
        "<style>body { font-family: sans-serif; margin: 2em; max-width: 40em; }</style></head>"
        "<body><h1>%1 could not be reached safely</h1><p>%2</p>"
        "<p>Anyone between you and %1 could read or change what it sends, so nothing of it is shown. "
        "If you know this certificate is the site's own, such as a router's or a printer's, load the "
        "page again (Reload, or Enter in the address field) and choose Continue.</p></body></html>")
        .arg(name, problem.toHtmlEscaped());
    // The bytes, the declared encoding and the meta charset all agree on UTF-8.
    output->content = page.toUtf8();
    output->contentType = QStringLiteral("text/html");
    output->encoding = QStringLiteral("utf-8");
}

bool askContinueDespiteCertificate(QWidget *parent, const QString &host, const QString &problem, int inputDelay)
{
    const QString text = QStringLiteral("%1\n\nGo on to %2 all the same? Its certificate is then trusted "
                                        "for %2 until the browser closes.").arg(problem, shownName(host, 100));
    return askQuestion(parent, QStringLiteral("Certificate problem"), text, QStringLiteral("Continue"),
                       QStringLiteral("Cancel"), inputDelay);
}

bool CertificateExceptions::allowed(const QString &host, const QList<QSslError> &errors) const
{
    const auto known = exceptions.constFind(host);
    // An unknown host or an empty error list is never allowed.
    if (known == exceptions.cend() || errors.isEmpty())
        return false;
    // QSslError equality compares both the error kind and the certificate, so a new certificate
    // for the same host is asked about again.
    for (const QSslError &error : errors)
        if (!known->contains(error))
            return false;
    return true;
}

void CertificateExceptions::allow(const QString &host, const QList<QSslError> &errors)
{
    // Exceptions only accumulate: later errors join the host's list, and duplicates are skipped.
    QList<QSslError> &known = exceptions[host];
    for (const QSslError &error : errors)
        if (!known.contains(error))
            known << error;
}

void CertificateExceptions::failed(const QUrl &url, const QString &problem)
{
    // a page's pictures may fail by the hundred; only the latest few ever get a page
    if (failures.size() >= 16)
        failures.clear();
    // Without the fragment, "page#a" and "page#b" share one entry, and a later failure replaces
    // the earlier one.
    failures.insert(url.adjusted(QUrl::RemoveFragment), problem);
}

QString CertificateExceptions::takeFailure(const QUrl &url)
{
    // take removes the entry, so a second call for the same address returns an empty string.
    return failures.take(url.adjusted(QUrl::RemoveFragment));
}
