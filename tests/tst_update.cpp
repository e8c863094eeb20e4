// The published version on the project page, and when it counts as newer than ours.
#include "update.h"

#include <QtTest>

class tst_Update : public QObject
{
    Q_OBJECT

private slots:
    void published_data();
    void published();
    void newer_data();
    void newer();
};

void tst_Update::published_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("version");
    //                                        page                                               version
    QTest::newRow("marker")              << "<html><p>version 3.1</p></html>"                 << "3.1";
    QTest::newRow("several words")       << "<b>version 3.1 beta two</b>"                     << "3.1 beta two";
    // Only the first marker counts, even when a later one is higher.
    QTest::newRow("first marker wins")   << "<i>version 4</i><i>version 5</i>"                << "4";
    // "versions" does not count as the marker, so the search goes on to the later "version 3.1".
    QTest::newRow("word, not marker")    << "<i>versions 2</i><p>version 3.1</p>"             << "3.1";
    QTest::newRow("marker at the end")   << "<p>version 3.2"                                  << "3.2";
    // Without a marker the rows expect different results: "<html><p>3.1</p>" gives nothing, while
    // "release 9.9<p>" and bare "3.4" give their numbers.
    QTest::newRow("no marker")           << "<html><p>3.1</p>"                                << "";
    QTest::newRow("no marker, text")     << "release 9.9<p>"                                  << "9.9";
    QTest::newRow("no markup")           << "3.4"                                             << "3.4";
    // The marker is matched with case, so "Version" is not found.
    QTest::newRow("other case")          << "<p>Version 3.1</p>"                              << "";
}

void tst_Update::published()
{
    QFETCH(QString, page);
    QFETCH(QString, version);
    QCOMPARE(publishedVersion(page), version);
}

void tst_Update::newer_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("newer");
    //                         published    newer
    QTest::newRow("3.1")     << "3.1"     << true;
    // Parts are compared as numbers: 4 beats 3, and a missing part counts as 0, so "4" and "4.0"
    // are both newer.
    QTest::newRow("4.0")     << "4.0"     << true;
    QTest::newRow("4")       << "4"       << true;
    QTest::newRow("3.0.1")   << "3.0.1"   << true;
    // 10 is greater than 0 as a number, so "3.10" is newer than "3.0".
    QTest::newRow("3.10")    << "3.10"    << true;
    QTest::newRow("3.0")     << "3.0"     << false;
    QTest::newRow("3")       << "3"       << false;
    // "3.0.0" and "3." both equal "3.0" once the missing and empty parts count as 0, so neither is
    // newer.
    QTest::newRow("3.0.0")   << "3.0.0"   << false;
    QTest::newRow("3.")      << "3."      << false;
    QTest::newRow("2.9")     << "2.9"     << false;   // older releases are never offered
    QTest::newRow("2.10")    << "2.10"    << false;
    QTest::newRow("3.1beta") << "3.1beta" << false;   // "1beta" counts 0
    QTest::newRow("empty")   << ""        << false;
    QTest::newRow("garbage") << "x.y.z"   << false;
    QTest::newRow("huge")    << "99999999999.0" << false;   // not a number: 0
}

void tst_Update::newer()
{
    QFETCH(QString, published);
    QFETCH(bool, newer);
    // The installed version is fixed at "3.0" in every row; only the published side changes.
    QCOMPARE(isNewerVersion(QStringLiteral("3.0"), published), newer);
}

QTEST_APPLESS_MAIN(tst_Update)
#include "tst_update.moc"
