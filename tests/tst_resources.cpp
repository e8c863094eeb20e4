// The compiled-in icon, style sheet and About text, and how each is stored.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QResource>
#include <QTextDocument>
#include <QtTest>

// Registering QResource::Compression as a metatype lets it be a QTest data column and a QFETCH
// type.
Q_DECLARE_METATYPE(QResource::Compression)

class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetBytes();
    void iconImages();
    void readmeLineEnds();
    void storage_data();
    void storage();
};

// Gives an empty array when the resource cannot be opened, so a missing file shows up as a failed
// comparison.
static QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void tst_Resources::styleSheetBytes()
{
    const QByteArray expected =
        "QWebView {\n"
        "\tfont-size: 12pt;\n"
        "}\n"
        "\n"
        "QLineEdit#addressBar {\n"
        "\t/*padding-left: 10px;\n"
        "\tpadding-right: 10px;*/\n"
        "\tpadding: 10px;\n"
        "\tfont-size: 12pt;\n"
        "}\n"
        "\n"
        "QLineEdit#findBar {\n\tpadding: 5px 10px;\n\tfont-size: 12pt;\n}\n\n"
        "QLineEdit#findBar[found=\"false\"] {\n\tbackground-color: #e04040;\n\tcolor: white;\n}\n\n"
        "QPlainTextEdit#plainTextEdit {\n"
        "\t/*padding: 10px;*/\n"
        "\tfont-size: 12pt;\n"
        "}\n"
        "\n"
        "QLabel#labelNotification {\n"
        "\tpadding-left: 10px;\n"
        "\tpadding-right: 10px;\n"
        "\tfont-size: 10pt;\n"
        "\tbackground-color: orange;\n"
        "}\n";
    // Compared byte for byte, so tabs, LF line ends and the commented-out padding must all match
    // the literal.
    QCOMPARE(resourceBytes(QStringLiteral(":/style.css")), expected);
    // The size check pins the literal itself, so any edit to the expected text has to be made on
    // purpose.
    QCOMPARE(expected.size(), 470);
}

void tst_Resources::iconImages()
{
    QImageReader reader(QStringLiteral(":/app.ico"));
    // The icon must hold exactly six frames, checked one by one in the loop below.
    QCOMPARE(reader.imageCount(), 6);
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        // jumpToImage selects frame i before read(), so each pass decodes a different frame.
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        // On a failed decode the reader's error string is reported with the failure.
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(image.depth(), 32);
        sizes << image.width();
    }
    // The order matters: frames must run from 256 down to 32 pixels.
    QCOMPARE(sizes, (QList<int>{256, 128, 96, 64, 48, 32}));
}

void tst_Resources::readmeLineEnds()
{
    const QByteArray readme = resourceBytes(QStringLiteral(":/readme.txt"));
    QVERIFY(readme.endsWith("\r\n"));
    // Every LF must belong to a CRLF pair, so no bare LF line ends are allowed anywhere in the
    // file.
    QCOMPARE(readme.count('\n'), readme.count("\r\n"));
    QVERIFY(readme.contains("<br />"));
    // a fragment, appended after the bold title line of the About box
    QVERIFY(!readme.contains("<html") && !readme.contains("<body"));
    // The UTF-8 decoded text must look like rich text to Qt, which the "<br />" tags checked above
    // help ensure.
    QVERIFY(Qt::mightBeRichText(QString::fromUtf8(readme)));
}

void tst_Resources::storage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QResource::Compression>("compression");
    //                                        path                   compression
    QTest::newRow("app.ico")    << QStringLiteral(":/app.ico")    << QResource::ZlibCompression;
    QTest::newRow("style.css")  << QStringLiteral(":/style.css")  << QResource::NoCompression;
    QTest::newRow("readme.txt") << QStringLiteral(":/readme.txt") << QResource::NoCompression;
}

void tst_Resources::storage()
{
    QFETCH(QString, path);
    QFETCH(QResource::Compression, compression);
    const QResource resource(path);
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), compression);
}

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
