// Construction and teardown of the window, and its slots.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "identity.h"

#include <QGuiApplication>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QResizeEvent>
#include <QWebSettings>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new MainWindowForm)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    QWebSettings *web = QWebSettings::globalSettings();
    for (const QWebSettings::WebAttribute attribute : {
             QWebSettings::PluginsEnabled,
             QWebSettings::JavaEnabled,
             QWebSettings::JavascriptEnabled,
             QWebSettings::JavascriptCanAccessClipboard,
             QWebSettings::JavascriptCanCloseWindows,
             QWebSettings::JavascriptCanOpenWindows,
             QWebSettings::AcceleratedCompositingEnabled,
             QWebSettings::AutoLoadImages,
             QWebSettings::DeveloperExtrasEnabled,
             QWebSettings::FrameFlatteningEnabled,
             QWebSettings::HyperlinkAuditingEnabled,
             QWebSettings::LinksIncludedInFocusChain,
             QWebSettings::LocalContentCanAccessFileUrls,
             QWebSettings::LocalContentCanAccessRemoteUrls,
             QWebSettings::LocalStorageEnabled,
             QWebSettings::NotificationsEnabled,
             QWebSettings::OfflineStorageDatabaseEnabled,
             QWebSettings::OfflineWebApplicationCacheEnabled,
             QWebSettings::PrintElementBackgrounds,
             QWebSettings::ScrollAnimatorEnabled,
             QWebSettings::SiteSpecificQuirksEnabled,
             QWebSettings::SpatialNavigationEnabled,
             QWebSettings::WebAudioEnabled,
             QWebSettings::WebGLEnabled,
             QWebSettings::XSSAuditingEnabled,
         })
        web->setAttribute(attribute, true);

    ui->setupUi(this);
    ui->mainToolBar->hide();
    ui->menuBar->hide();
    ui->statusBar->hide();

    loadingLabel = new QLabel(this);
    // placed against the form's width; resizeEvent keeps it at the right edge
    loadingLabel->setGeometry(width() - 50, 100, 150, 40);
    loadingLabel->setText(QStringLiteral("Loading..."));
    loadingLabel->setStyleSheet(QStringLiteral("color: white; background-color: orange; padding: 5px;"));

    setWindowTitle(APP_TITLE);
    QGuiApplication::setApplicationDisplayName(APP_NAME);

    ui->pushButtonMainMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->pushButtonMainMenu->setMenu(ui->menuMenu);
    ui->webView->setContextMenuPolicy(Qt::CustomContextMenu);

    ui->webView->reload();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::resizeEvent(QResizeEvent *)
{
    if (loadingLabel)
        loadingLabel->move(width() - loadingLabel->width(), 100);
}
