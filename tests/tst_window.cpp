// The window as it stands after construction: title, hidden bars, floating label, clean exit.
#include "mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWebSettings>
#include <QtTest>

class tst_Window : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { closeWindow(); }
    void titleAfterConstruction();
    void barsHidden();
    void labelGeometry();
    void exitCodeAfterClose();
    void aboutBox();
    void styleSheetApplied();
    void webAttributes();
};

void tst_Window::initTestCase()
{
    routeProxyTo(refusedPort());
}

void tst_Window::titleAfterConstruction()
{
    // The window is constructed but never shown, so the title has to be set while the window is
    // being built.
    MainWindow w(testSetup());
    QCOMPARE(w.windowTitle(), QStringLiteral("Tesk Browser version 3.0"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Tesk Browser"));
}

void tst_Window::barsHidden()
{
    // openWindow reports success as a bool, and QVERIFY stops the test at once when it is false;
    // the bars below are then looked up by object name.
    QVERIFY(openWindow());
    QVERIFY(!window->findChild<QMenuBar *>("menuBar")->isVisible());
    QVERIFY(!window->findChild<QToolBar *>("mainToolBar")->isVisible());
    QVERIFY(!window->findChild<QStatusBar *>("statusBar")->isVisible());
    QVERIFY(window->findChild<QWidget *>("widgetAddressBar")->isVisible());
    // The exact width of 999 matters in labelGeometry, where the shown label's right edge lands on
    // it.
    QCOMPARE(window->size(), QSize(999, 651));
}

void tst_Window::labelGeometry()
{
    MainWindow w(testSetup());   // its label is placed before it is shown
    QLabel *label = floatingLabel(&w);
    QVERIFY(label);
    // Before showing, the label sits at x 949 with width 150, so its right edge is at 1099.
    QCOMPARE(label->geometry(), QRect(949, 100, 150, 40));

    w.show();
    // Layout and moves happen through events after showing, so QTRY_COMPARE polls until the
    // position settles.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // 849 + 150 = 999, the shown window's width, so the right edges meet.
    QTRY_COMPARE(label->pos(), QPoint(849, 100));

    // the label keeps its right edge on the window's right edge
    w.resize(w.width() + 100, w.height() + 37);
    // After widening by 100 the label moves by 100: 949 + 150 = 1099. The extra 37 px of height
    // leaves y at 100.
    QTRY_COMPARE(label->pos(), QPoint(949, 100));
    QCOMPARE(label->size(), QSize(150, 40));

    // white text on orange; its 5 px padding puts the text 12 px in (2 px without it)
    QVERIFY(QMetaObject::invokeMethod(&w, "showLoading"));
    // The label is rendered off screen after showLoading, so the pixels reflect that state's look.
    const QImage shot = label->grab().toImage();
    // Pixel (1, 1) lies inside the padding, so it shows the background colour alone.
    QCOMPARE(shot.pixelColor(1, 1), QColor(255, 165, 0));
    // Starting at the image width means a missing text pixel leaves textLeft at the width, and the
    // comparison then fails. Orange has a blue of 0, so only the white text passes the blue > 200
    // test.
    int textLeft = shot.width();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < textLeft; ++x)
            if (shot.pixelColor(x, y).blue() > 200)
                textLeft = x;
    // The inner loop stops at the current textLeft, so each row can only lower the leftmost column
    // found so far.
    QCOMPARE(textLeft, 12);
}

void tst_Window::exitCodeAfterClose()
{
    QVERIFY(openWindow());
    // The zero-delay close runs only once exec starts the event loop, and the test expects that
    // loop to end with code 0.
    QTimer::singleShot(0, window, &QWidget::close);
    QCOMPARE(QApplication::exec(), 0);
}

static QString resourceText(const QString &path)
{
    // The path is a Qt resource path, and the whole file is returned as UTF-8 text.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void tst_Window::aboutBox()
{
    QVERIFY(openWindow());
    QString title, text;
    // The callback records the title and text and then accepts, so the dialog closes. A dialog
    // that is not a QMessageBox yields marker text that fails the checks below.
    DialogAnswerer answerer([&](QDialog *dialog) {
        title = dialog->windowTitle();
        auto *box = qobject_cast<QMessageBox *>(dialog);
        text = box ? box->text() : QStringLiteral("not a message box");
        dialog->accept();
    });
    // The comparisons that follow rely on the callback having run before trigger returns.
    window->findChild<QAction *>("actionAbout")->trigger();
    QCOMPARE(title, QStringLiteral("Tesk Browser"));
    // Only the start and end of the text are pinned, and on failure the full text is printed.
    QVERIFY2(text.startsWith(QStringLiteral("<b>Tesk Browser version 3.0</b><br /><br />Tesk Browser is a small web browser")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("WebKit web view.<br />\r\n")), qPrintable(text));
}

void tst_Window::styleSheetApplied()
{
    QVERIFY(openWindow());
    // The application-wide stylesheet must equal the resource file's content exactly.
    QCOMPARE(qApp->styleSheet(), resourceText(":/style.css"));
    QCOMPARE(address()->font().pointSize(), 12);
    // the floating label keeps its own look: the default font
    QCOMPARE(label()->font().pointSize(), QApplication::font().pointSize());
}

void tst_Window::webAttributes()
{
    using S = QWebSettings;
    // Every one of these attributes must read true after construction.
    const S::WebAttribute attributes[] = {
        S::PluginsEnabled, S::JavaEnabled, S::JavascriptEnabled, S::JavascriptCanAccessClipboard,
        S::JavascriptCanCloseWindows, S::JavascriptCanOpenWindows, S::AcceleratedCompositingEnabled,
        S::AutoLoadImages, S::DeveloperExtrasEnabled, S::FrameFlatteningEnabled, S::HyperlinkAuditingEnabled,
        S::LinksIncludedInFocusChain, S::LocalStorageEnabled, S::NotificationsEnabled, S::OfflineStorageDatabaseEnabled,
        S::OfflineWebApplicationCacheEnabled, S::PrintElementBackgrounds, S::ScrollAnimatorEnabled,
        S::SiteSpecificQuirksEnabled, S::SpatialNavigationEnabled, S::WebAudioEnabled, S::WebGLEnabled,
        S::XSSAuditingEnabled,
    };
    // a local file reads no other file and no site
    const S::WebAttribute offAttributes[] = {S::LocalContentCanAccessFileUrls, S::LocalContentCanAccessRemoteUrls};
    // the other way beforehand, so that an attribute's default cannot pass unset
    for (const S::WebAttribute attribute : attributes)
        S::globalSettings()->setAttribute(attribute, false);
    // The attributes expected to be false are preset to true, the opposite of what the window must
    // leave.
    for (const S::WebAttribute attribute : offAttributes)
        S::globalSettings()->setAttribute(attribute, true);
    MainWindow w(testSetup());
    for (const S::WebAttribute attribute : attributes)
        QVERIFY2(S::globalSettings()->testAttribute(attribute), qPrintable(QString::number(attribute)));
    for (const S::WebAttribute attribute : offAttributes)
        QVERIFY2(!S::globalSettings()->testAttribute(attribute), qPrintable(QString::number(attribute)));
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
