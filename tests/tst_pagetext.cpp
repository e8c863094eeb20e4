// The text of a fetched page: decoding, the NUL cut, trimming and the "text" mode's removals.
#include "pagetext.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_PageText : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void manyUnclosedTags();
    void localTextStart();
    void resourceText_data();
    void resourceText();
};

// Each row gives a raw body, an output type and the text pageText must return. The "other letter
// case" row shows that "Text" keeps the markup, so only the exact type "text" removes tags in
// these rows.
void tst_PageText::text_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outputType");
    QTest::addColumn<QString>("expected");
    //                                            body                                          type      expected
    QTest::newRow("trimmed only")            << QByteArray(" \r\n <p>Hi</p>\t\n")            << ""     << "<p>Hi</p>";
    // The explicit length 9 keeps the NUL and "<def>" inside the array. The expected "abc" shows
    // that everything from the NUL on is dropped before any tag handling.
    QTest::newRow("NUL cuts the body")       << QByteArray("abc\0<def>", 9)                  << "text" << "abc";
    // The lone byte 0xE9 is not valid UTF-8, so the expected text holds the replacement character
    // U+FFFD in its place rather than a Latin-1 letter.
    QTest::newRow("Latin-1 byte")            << QByteArray("caf\xe9 ok")                     << ""     << QString::fromUtf8("caf\xef\xbf\xbd ok");
    QTest::newRow("UTF-8")                   << QByteArray("stra\xc3\x9f" "e")               << ""     << QString::fromUtf8("stra\xc3\x9f" "e");
    QTest::newRow("tags go, text stays")     << QByteArray("<p>Hi <b>there</b></p>")        << "text" << "Hi there";
    QTest::newRow("other letter case")       << QByteArray("<p>Hi</p>")                      << "Text" << "<p>Hi</p>";
    QTest::newRow("tag across lines")        << QByteArray("a<div\nclass=x\n>b")             << "text" << "ab";
    // Trace: the first "<" runs to the ">" of "<b>", so "< 2 <b>" goes and "</b>" goes, leaving "1
    // " + "and" + " 3 <4". The last "<" has no ">" after it and stays.
    QTest::newRow("unclosed <")              << QByteArray("1 < 2 <b>and</b> 3 <4")         << "text" << "1 and 3 <4";
    QTest::newRow("> without <")             << QByteArray("a > b")                          << "text" << "a > b";
    QTest::newRow("references kept")         << QByteArray("<i>&amp; &#169;</i>")            << "text" << "&amp; &#169;";
    QTest::newRow("script text kept")        << QByteArray("<script>var a=1;</script>x")     << "text" << "var a=1;x";
    // In text mode the document.write('...') wrapper is removed as well as the tags. The next row
    // shows the wrapper kept when the type is empty.
    QTest::newRow("document.write wrapper")  << QByteArray("document.write('<h1>v 3.1</h1>');") << "text" << "v 3.1";
    QTest::newRow("wrapper kept otherwise")  << QByteArray("document.write('x');")           << ""     << "document.write('x');";
    QTest::newRow("white space only")        << QByteArray(" \n\t ")                          << ""     << "";
    QTest::newRow("empty")                   << QByteArray()                                  << "text" << "";
    // Trimming happens after the tags are removed, so the spaces that were inside the paragraph go
    // too.
    QTest::newRow("trimmed after removal")   << QByteArray("<p> x </p>")                      << "text" << "x";
}

void tst_PageText::text()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, outputType);
    QFETCH(QString, expected);
    QCOMPARE(pageText(body, outputType), expected);
}

// a hostile page of unclosed "<" must not take quadratic time or change
void tst_PageText::manyUnclosedTags()
{
    // None of the 200000 "<" is ever closed, so nothing may be removed. The check is only that the
    // length comes out unchanged.
    const QByteArray body = QByteArray(200000, '<');
    QCOMPARE(pageText(body, QStringLiteral("text")).size(), body.size());
}

// a long file is judged by its start, which may stop inside a letter; a whole file may not
void tst_PageText::localTextStart()
{
    // "\xc3\xbc" is a whole two-byte letter and the final "\xc3" is a lead byte without its
    // continuation. With the second argument false the cut is accepted and "utf-8" is reported.
    // With true the same bytes give an empty result.
    QCOMPARE(localTextCharset("\xc3\xbc\xc3", false, false), QByteArray("utf-8"));
    QCOMPARE(localTextCharset("\xc3\xbc\xc3", true, false), QByteArray());
    QCOMPARE(localTextCharset("abc", false, false), QByteArray());   // nothing but ASCII so far: left as it was
}

void tst_PageText::resourceText_data()
{
    // A null array means the file is never created, which the "missing" row uses to expect an
    // empty string.
    QTest::addColumn<QByteArray>("content");   // null: no such file
    QTest::addColumn<QString>("expected");
    QTest::newRow("NUL ends the text") << QByteArray("ab\0cd", 5)               << "ab";
    QTest::newRow("CRLF and UTF-8")    << QByteArray("a<br />\r\n\xc3\xa9") << QString::fromUtf8("a<br />\r\n\xc3\xa9");
    QTest::newRow("missing")           << QByteArray()                          << "";
}

void tst_PageText::resourceText()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("readme.txt")));
    // The file is written only for non-null content. The flush puts the bytes on disk before
    // readTextResource opens the file by name, since this QFile is still open.
    if (!content.isNull() && (!file.open(QIODevice::WriteOnly) || file.write(content) < 0 || !file.flush()))
        QFAIL("cannot write the file");
    // readTextResource gets only the path, not the open QFile.
    QCOMPARE(readTextResource(file.fileName()), expected);
}

QTEST_APPLESS_MAIN(tst_PageText)
#include "tst_pagetext.moc"
