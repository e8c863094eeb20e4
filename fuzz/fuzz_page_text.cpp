// Fuzzes the text of a fetched page: the first line names the output type, the rest is the body.
#include "pagetext.h"
#include "check.h"

#include <QByteArray>

static bool hasOuterSpace(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const int lineEnd = input.indexOf('\n');
    const QString outputType = lineEnd < 0 ? QString() : QString::fromUtf8(input.left(lineEnd));
    const QByteArray body = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    const QString decoded = utf8UpToNul(body);
    check(!decoded.contains(QChar(0)), "the decoded text stops at the first NUL");
    check(decoded.size() <= body.size(), "decoding never adds characters");
    if (!body.contains('\0') && !decoded.contains(QChar::ReplacementCharacter)) {
        // a leading byte order mark says how to decode; it is not part of the text
        const QByteArray unmarked = body.startsWith("\xef\xbb\xbf") ? body.mid(3) : body;
        check(decoded.toUtf8() == unmarked, "valid UTF-8 decodes without loss");
    }

    const QString text = pageText(body, outputType);
    check(!hasOuterSpace(text), "the page text is trimmed");
    check(text.size() <= decoded.size(), "the page text is never longer than the page");
    if (outputType == QLatin1String("text")) {
        // every closed tag goes; what is left of a "<" is an unclosed one
        const int open = text.indexOf(QLatin1Char('<'));
        check(open < 0 || text.indexOf(QLatin1Char('>'), open) < 0, "no tag survives in text mode");
    } else {
        check(decoded.contains(text), "other modes only trim");
    }
    return 0;
}
