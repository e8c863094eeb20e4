// The window's widget tree, actions, texts and shortcuts as the form builds them.
#include "mainwindow.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebView>
#include <QtTest>
#include <type_traits>

static_assert(!std::is_polymorphic<MainWindowForm>::value, "the form record is a plain record");

class tst_Form : public QObject, WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tree_data();
    void tree();
    void childOrder_data();
    void childOrder();
    void actions_data();
    void actions();
    void widgetTexts();
    void menuOrder();
    void sizes();
    void existingObjectName();
};

void tst_Form::initTestCase()
{
    routeProxyTo(refusedPort());
    QVERIFY(openWindow());
}

void tst_Form::cleanupTestCase()
{
    closeWindow();
}

void tst_Form::tree_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    //                                      class            parent
    QTest::newRow("centralWidget")      << "QWidget"      << "MainWindow";
    QTest::newRow("verticalLayout")     << "QVBoxLayout"  << "centralWidget";
    QTest::newRow("widgetAddressBar")   << "QWidget"      << "centralWidget";
    QTest::newRow("horizontalLayout")   << "QHBoxLayout"  << "widgetAddressBar";
    QTest::newRow("pushButtonBack")     << "QPushButton"  << "widgetAddressBar";
    QTest::newRow("pushButtonForward")  << "QPushButton"  << "widgetAddressBar";
    QTest::newRow("addressBar")         << "QLineEdit"    << "widgetAddressBar";
    QTest::newRow("pushButtonMainMenu") << "QPushButton"  << "widgetAddressBar";
    QTest::newRow("widgetGetPostForm")  << "QWidget"      << "centralWidget";
    QTest::newRow("verticalLayout_2")   << "QVBoxLayout"  << "widgetGetPostForm";
    QTest::newRow("plainTextEdit")      << "QPlainTextEdit" << "widgetGetPostForm";
    QTest::newRow("widget_2")           << "QWidget"      << "widgetGetPostForm";
    QTest::newRow("horizontalLayout_2") << "QHBoxLayout"  << "widget_2";
    QTest::newRow("pushButtonGet")      << "QPushButton"  << "widget_2";
    QTest::newRow("pushButtonPost")     << "QPushButton"  << "widget_2";
    QTest::newRow("webView")            << "QWebView"     << "centralWidget";
    QTest::newRow("menuBar")            << "QMenuBar"     << "MainWindow";
    QTest::newRow("menuMenu")           << "QMenu"        << "menuBar";
    QTest::newRow("mainToolBar")        << "QToolBar"     << "MainWindow";
    QTest::newRow("statusBar")          << "QStatusBar"   << "MainWindow";
}

void tst_Form::tree()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const QList<QObject *> found = window->findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
    QCOMPARE(found.first()->parent()->objectName(), parentName);
}

void tst_Form::childOrder_data()
{
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("centralWidget") << "centralWidget"
        << QStringList{"verticalLayout", "widgetAddressBar", "findBar", "widgetGetPostForm", "webView"};
    QTest::newRow("widgetAddressBar") << "widgetAddressBar"
        << QStringList{"horizontalLayout", "pushButtonBack", "pushButtonForward", "addressBar", "pushButtonMainMenu"};
    QTest::newRow("widgetGetPostForm") << "widgetGetPostForm"
        << QStringList{"verticalLayout_2", "plainTextEdit", "widget_2"};
    QTest::newRow("widget_2") << "widget_2"
        << QStringList{"horizontalLayout_2", "pushButtonGet", "pushButtonPost"};
}

// creation order fixes the focus chain; layout order fixes what the user sees
void tst_Form::childOrder()
{
    QFETCH(QString, parentName);
    QFETCH(QStringList, children);
    QWidget *parent = window->findChild<QWidget *>(parentName);
    QVERIFY(parent);
    QStringList named;
    for (QObject *child : parent->children())
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
            named << child->objectName();
    QCOMPARE(named, children);

    QStringList laidOut;
    for (int i = 0; i < parent->layout()->count(); ++i)
        if (QWidget *w = parent->layout()->itemAt(i)->widget())
            laidOut << w->objectName();
    QCOMPARE(laidOut, children.mid(1));
}

void tst_Form::actions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    //                                                  text                       shortcut                    checkable checked
    QTest::newRow("actionAddress_Bar")             << "Address Bar"             << QKeySequence()             << true  << true;
    QTest::newRow("actionZoom_Out")                << "Zoom Out"                << QKeySequence("Ctrl+-")     << false << false;
    QTest::newRow("actionZoom_In")                 << "Zoom In"                 << QKeySequence("Ctrl+=")     << false << false;
    QTest::newRow("actionZoom_Normal")             << "Zoom Normal"             << QKeySequence("Ctrl+0")     << false << false;
    QTest::newRow("actionAbout")                   << "About"                   << QKeySequence()             << false << false;
    QTest::newRow("actionReload")                  << "Reload"                  << QKeySequence()             << false << false;
    QTest::newRow("actionGo_to")                   << "Go to..."                << QKeySequence("Alt+D")      << false << false;
    QTest::newRow("actionBack")                    << "Back"                    << QKeySequence("Alt+Left")   << false << false;
    QTest::newRow("actionForward")                 << "Forward"                 << QKeySequence("Alt+Right")  << false << false;
    QTest::newRow("actionShow_hide_get_post_form") << "Show/hide get/post form" << QKeySequence()             << true  << false;
    QTest::newRow("actionClear_History")           << "Clear History"           << QKeySequence()             << false << false;
    QTest::newRow("actionExit")                    << "Exit"                    << QKeySequence()             << false << false;
}

void tst_Form::actions()
{
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QAction *action = window->findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->parent(), window);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isCheckable(), checkable);
    QCOMPARE(action->isChecked(), checked);
}

void tst_Form::widgetTexts()
{
    QCOMPARE(address()->placeholderText(), QStringLiteral("Type address or keyword then Enter."));
    QCOMPARE(window->findChild<QPlainTextEdit *>("plainTextEdit")->placeholderText(),
             QStringLiteral("Type the GET/POST data here in name=value& format."));
    auto *menuButton = window->findChild<QPushButton *>("pushButtonMainMenu");
    QCOMPARE(menuButton->text(), QStringLiteral("#"));
    QCOMPARE(menuButton->shortcut(), QKeySequence("Alt+F"));
    QCOMPARE(window->findChild<QPushButton *>("pushButtonBack")->text(), QStringLiteral("<"));
    QCOMPARE(window->findChild<QPushButton *>("pushButtonForward")->text(), QStringLiteral(">"));
    QCOMPARE(window->findChild<QPushButton *>("pushButtonGet")->text(), QStringLiteral("GET"));
    QCOMPARE(window->findChild<QPushButton *>("pushButtonPost")->text(), QStringLiteral("POST"));
    QCOMPARE(window->findChild<QMenu *>("menuMenu")->title(), QStringLiteral("Menu"));
    QCOMPARE(view()->url(), QUrl(QStringLiteral("about:blank")));
}

void tst_Form::menuOrder()
{
    // the actions are created first, in the order the form lists them
    QStringList created;
    for (QObject *child : window->children())
        if (qobject_cast<QAction *>(child) && !child->objectName().isEmpty())
            created << child->objectName();
    QCOMPARE(created, (QStringList{
        "actionAddress_Bar", "actionZoom_Out", "actionZoom_In", "actionZoom_Normal", "actionAbout", "actionReload",
        "actionGo_to", "actionBack", "actionForward", "actionShow_hide_get_post_form", "actionClear_History",
        "actionExit"}));

    QStringList entries;
    for (QAction *a : window->findChild<QMenu *>("menuMenu")->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(entries, (QStringList{
        "actionGo_to", "actionAddress_Bar", "actionShow_hide_get_post_form", "-",
        "actionBack", "actionForward", "actionReload", "actionZoom_Out", "actionZoom_In", "actionZoom_Normal", "-",
        "actionClear_History", "-", "actionAbout", "actionExit"}));
    // the "#" button carries the same menu
    QCOMPARE(window->findChild<QPushButton *>("pushButtonMainMenu")->menu(), window->findChild<QMenu *>("menuMenu"));
}

void tst_Form::sizes()
{
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window->findChild<QPushButton *>("pushButtonBack")->maximumWidth(), 60);
    QCOMPARE(window->findChild<QPushButton *>("pushButtonForward")->maximumWidth(), 60);
    QCOMPARE(window->findChild<QPushButton *>("pushButtonMainMenu")->maximumWidth(), 70);
    QCOMPARE(window->findChild<QWidget *>("widgetAddressBar")->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    const QSizePolicy field = address()->sizePolicy();
    QCOMPARE(field.horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(field.verticalPolicy(), QSizePolicy::MinimumExpanding);

    const QLayout *strip = window->findChild<QWidget *>("widgetAddressBar")->layout();
    QCOMPARE(strip->spacing(), 6);
    QCOMPARE(strip->contentsMargins(), QMargins(6, 6, 6, 6));
    QCOMPARE(window->findChild<QWidget *>("widgetGetPostForm")->layout()->contentsMargins(), QMargins(6, 0, 6, 6));
    const QLayout *outer = window->findChild<QWidget *>("centralWidget")->layout();
    QCOMPARE(outer->spacing(), 0);
    QCOMPARE(outer->contentsMargins(), QMargins());

    // the spacer pushes GET and POST to the right end of their row
    QLayoutItem *spacer = window->findChild<QWidget *>("widget_2")->layout()->itemAt(0);
    QVERIFY(spacer->spacerItem());
    QCOMPARE(spacer->sizeHint(), QSize(582, 20));
    QCOMPARE(spacer->expandingDirections(), Qt::Horizontal);
}

void tst_Form::existingObjectName()
{
    QMainWindow named;
    named.setObjectName(QStringLiteral("kept"));
    MainWindowForm form;
    form.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("kept"));
    QCOMPARE(named.size(), QSize(999, 651));
    QCOMPARE(named.windowTitle(), QStringLiteral("Browser"));
    // before the window loads anything the address field is empty
    QCOMPARE(form.addressBar->text(), QString());
}

QTEST_MAIN(tst_Form)
#include "tst_form.moc"
