// Text of fetched pages, local files and resources.
#include "pagetext.h"

#include <QFile>
#include <QTextCodec>
#include <QUrl>
#include <QVector>
#include <algorithm>

QString utf8UpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), nul < 0 ? bytes.size() : nul);
}

bool isUtf8(const QByteArray &bytes, bool cutAtEnd)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && (cutAtEnd || state.remainingChars == 0);
}

// A <meta> that names a character set, as "charset=x" or in its content's type; one pass.
static bool namesCharset(const QByteArray &html)
{
    const QByteArray lower = html.toLower();
    for (int from = lower.indexOf("<meta"); from >= 0; from = lower.indexOf("<meta", from)) {
        int end = lower.indexOf('>', from);
        end = end < 0 ? lower.size() : end;
        if (lower.mid(from, end - from).contains("charset"))
            return true;
        from = end;
    }
    return false;
}

QByteArray localTextCharset(const QByteArray &head, bool whole, bool html)
{
    // plain ASCII is the same either way; a long file that starts so is left as it was
    const bool beyondAscii = std::any_of(head.cbegin(), head.cend(), [](char c) { return c & 0x80; });
    if (!beyondAscii || !isUtf8(head, !whole) || (html && namesCharset(head)))
        return QByteArray();
    return QByteArrayLiteral("utf-8");
}

// Removes every "<" up to the nearest ">" after it; one pass, so a page full of
// unclosed "<" costs no more than any other page.
static QString withoutTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    int from = 0;
    while (from < text.size()) {
        const int open = text.indexOf(QLatin1Char('<'), from);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        out += text.midRef(from, open - from);
        from = close + 1;
    }
    out += text.midRef(from);
    return out;
}

QString pageText(const QByteArray &body, const QString &outputType)
{
    QString text = utf8UpToNul(body).trimmed();
    if (outputType == QLatin1String("text")) {
        text.replace(QStringLiteral("document.write('"), QString());
        text.replace(QStringLiteral("');"), QString());
        text = withoutTags(text).trimmed();
    }
    return text;
}

QString withHiddenCharactersShown(const QString &text)
{
    QString shown;
    const QVector<uint> points = text.toUcs4();
    for (const uint point : points) {
        const QChar::Category category = QChar::category(point);
        const QString character = QString::fromUcs4(&point, 1);
        if (QChar::isSpace(point))
            shown += QLatin1Char(' ');
        else if (category == QChar::Other_Format || category == QChar::Other_Control)
            shown += QString::fromLatin1(QUrl::toPercentEncoding(character));
        else
            shown += character;
    }
    return shown;
}

QString readTextResource(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QString text = utf8UpToNul(file.readAll());
    file.close();
    return text;
}
