// Construction and teardown of the window, and its slots.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "address.h"
#include "addresscompleter.h"
#include "desktophelper.h"
#include "findbar.h"
#include "history.h"
#include "historythread.h"
#include "identity.h"
#include "pagetext.h"
#include "update.h"
#include "webpage.h"
#include "zoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QEventLoop>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSettings>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTimer>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebPage>
#include <QWebSettings>
#include <thread>

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(WindowSetup(), parent)
{
}

MainWindow::MainWindow(const WindowSetup &setup, QWidget *parent)
    : QMainWindow(parent)
    , ui(new MainWindowForm)
{
    // the form's icon needs an image plugin, slow to find and load: fetched on another core
    // while the web engine starts, so the first page waits less
    std::thread iconPreload([] { QImageReader(QStringLiteral(":/app.ico")).read(); });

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
    // a local file is a stranger too: it keeps its own pictures, style sheets and scripts, local
    // or remote, but reads no other file and no site
    web->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    web->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);

    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(setup.page.browserFolder + QStringLiteral("/urls.db3"));
    // a second running browser may hold the lock for a moment: wait for it rather than lose the visit
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));

    iconPreload.join();
    ui->setupUi(this);
    // our own page, before anything connects to the page; it opens the form's blank page
    // before the view takes it, so the window's slots see no load of their own
    webPage = new WebPage(ui->webView, setup.page);
    webPage->mainFrame()->setUrl(ui->webView->url());
    ui->webView->setPage(webPage);
    ui->mainToolBar->hide();
    ui->menuBar->hide();
    ui->statusBar->hide();

    // the keys other browsers have, besides the one the menu shows; Reload shows none, and an
    // action without one would leave its further keys behind when it goes: they get their own
    ui->actionZoom_In->setShortcuts({ui->actionZoom_In->shortcut(), QKeySequence(QStringLiteral("Ctrl++"))});
    for (const QString &key : {QStringLiteral("F5"), QStringLiteral("Ctrl+R")})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, ui->actionReload, &QAction::trigger);
    for (const QString &key : {QStringLiteral("Ctrl+L"), QStringLiteral("F6")})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, ui->actionGo_to, &QAction::trigger);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this), &QShortcut::activated, ui->actionExit, &QAction::trigger);

    // a thin strip under the address strip, kept in the form's order of children
    findBar = new FindBar(webPage, ui->centralWidget);
    ui->verticalLayout->insertWidget(1, findBar);
    findBar->stackUnder(ui->widgetGetPostForm);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, findBar, &FindBar::open);

    qApp->installEventFilter(this);
    ui->webView->installEventFilter(this);
    ui->addressBar->installEventFilter(this);

    ui->webView->page()->setForwardUnsupportedContent(true);
    connect(ui->webView->page(), &QWebPage::downloadRequested, this, &MainWindow::on_webView_downloadRequested);
    connect(ui->webView->page(), &QWebPage::unsupportedContent, this, &MainWindow::on_webView_unsupportedContent);

    completerModel = new QStandardItemModel(this);
    // read off the window's thread: a long history must not hold back the first page
    historyThread = new HistoryThread(db.connectionName(), this);
    historyThread->load(this, [this](QList<QStandardItem *> &items) {
        // a history cleared meanwhile offers nothing of what was read before
        if (historyCleared)
            return;
        // the stored rows come before those of this run
        completerModel->invisibleRootItem()->insertRows(0, items);
        items.clear();
    });
    completer = addressCompleter(completerModel, this);
    ui->addressBar->setCompleter(completer);

    loadingLabel = new QLabel(this);
    // placed against the form's width; resizeEvent keeps it at the right edge
    loadingLabel->setGeometry(width() - 50, 100, 150, 40);
    loadingLabel->setText(QStringLiteral("Loading..."));
    loadingLabel->setStyleSheet(QStringLiteral("color: white; background-color: orange; padding: 5px;"));
    // it floats over the page's top right corner, where pages put their own buttons: clicks go through
    loadingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // the label goes a second after "Done.", and after a show while nothing loads (a move within
    // the page), which no "Done." would end; a load keeps it up until the load ends
    labelHideTimer = new QTimer(this);
    labelHideTimer->setSingleShot(true);
    labelHideTimer->setInterval(setup.labelHideDelay);
    connect(labelHideTimer, &QTimer::timeout, loadingLabel, &QLabel::hide);
    // the page's own load, whoever started it (a link, a form, Back): not a frame's own load, and
    // not a media element's stream
    connect(webPage->mainFrame(), &QWebFrame::loadStarted, this, [this] {
        pageLoading = true;
        showLoading();
        findBar->end();
    });

    setWindowTitle(APP_TITLE);
    QGuiApplication::setApplicationDisplayName(APP_NAME);

    settingsFile = setup.page.browserFolder + QStringLiteral("/") + APP_ID + QStringLiteral(".ini");
    loadConfig();

    ui->pushButtonMainMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->pushButtonMainMenu->setMenu(ui->menuMenu);
    ui->webView->setContextMenuPolicy(Qt::CustomContextMenu);

    if (setup.arguments.size() < 2)
        ui->webView->reload();
    else
        loadRequest(setup.arguments.at(1));

    loadTheme();
    QTimer::singleShot(setup.updateCheckDelay, this, &MainWindow::checkForUpdate);
}

MainWindow::~MainWindow()
{
    saveConfig();
    // the filter reads the form, which goes first
    qApp->removeEventFilter(this);
    delete ui;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // a page with unsaved input asks first, as when the user leaves it; staying keeps the window
    if (!webPage->mayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *)
{
    if (loadingLabel)
        loadingLabel->move(width() - loadingLabel->width(), 100);
}

bool MainWindow::addressStripPinned() const
{
    return ui->addressBar->hasFocus() || ui->pushButtonMainMenu->hasFocus() || ui->actionAddress_Bar->isChecked();
}

void MainWindow::showAddress(const QString &text)
{
    browsersAddress = text;
    ui->addressBar->setText(text);
    ui->addressBar->selectAll();
}

void MainWindow::showPageAddress()
{
    const QUrl shown = ui->webView->url();
    showAddress(shown == QUrl(QStringLiteral("about:blank")) ? QString() : shownAddress(shown));
}

bool MainWindow::userTypesAddress() const
{
    // the window's own focus, so that typing survives a look at another window meanwhile
    return focusWidget() == ui->addressBar && ui->addressBar->text() != browsersAddress;
}

// What a drop on the address field puts there: the first link, else the text on one line.
static QString droppedAddress(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    if (!urls.isEmpty())
        return shownAddress(urls.constFirst());
    return data->text().simplified();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && watched->objectName().toLower() == QLatin1String("addressbar")) {
        // only a line edit can be selected; another object of that name is left alone
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (field && !field->hasSelectedText()) {
            field->selectAll();
            return true;
        }
        return false;
    }

    // a drop replaces the address rather than landing inside it; nothing loads until Enter
    if (watched == ui->addressBar
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString dropped = droppedAddress(drop->mimeData());
        if (dropped.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop) {
            ui->addressBar->setText(dropped);
            ui->addressBar->selectAll();
            ui->addressBar->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }

    // a click on the page ends the typing: the field shows the page again
    if (watched == ui->webView && event->type() == QEvent::MouseButtonPress
        && ui->addressBar->text() != browsersAddress)
        showPageAddress();

    switch (event->type()) {
    case QEvent::Wheel:
        wheelEvent(static_cast<QWheelEvent *>(event));
        return false;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent *>(event)->y() < 20)
            ui->widgetAddressBar->setVisible(true);
        else
            ui->widgetAddressBar->setVisible(addressStripPinned());
        return false;
    case QEvent::KeyPress:
        // the find field's keys are its own: typing a search shows no strip, its Escape closes it.
        // A key reaches the window before the field, so it is the focus that tells; a dialog's
        // keys are its own too: its Escape answers it and stops no load behind it
        if (findBar->hasFocus() || QApplication::activeModalWidget())
            return false;
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape) {
            ui->widgetAddressBar->setVisible(true);
        } else {
            // what was typed, or the address of a load that stops now, gives way to the page shown
            if (ui->addressBar->hasFocus() || pageLoading)
                showPageAddress();
            ui->widgetAddressBar->setVisible(addressStripPinned());
            ui->webView->setFocus(Qt::OtherFocusReason);
            ui->webView->stop();
        }
        return false;
    default:
        return false;
    }
}

void MainWindow::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return;
    // the larger axis, as the wheel's single delta reported it
    const QPoint angle = event->angleDelta();
    const int delta = qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y();
    zoom = addZoom(zoom, wheelZoomSteps(delta));
    updateZoom();
}

void MainWindow::loadTheme()
{
    qApp->setStyleSheet(readTextResource(QStringLiteral(":/style.css")));
}

void MainWindow::loadConfig()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ui"));
    restoreGeometry(settings.value(QStringLiteral("main_geometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("main_state")).toByteArray(), 0);
    ui->actionAddress_Bar->setChecked(settings.value(QStringLiteral("addressbar_visible"), true).toBool());
    ui->actionShow_hide_get_post_form->setChecked(settings.value(QStringLiteral("getpost_visible"), false).toBool());
    zoom = settings.value(QStringLiteral("zoom"), 0).toInt();
    updateZoom();
    settings.endGroup();
    // setChecked does not trigger: apply the stored form visibility here
    on_actionShow_hide_get_post_form_triggered();
}

void MainWindow::saveConfig()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ui"));
    settings.setValue(QStringLiteral("main_geometry"), saveGeometry());
    settings.setValue(QStringLiteral("main_state"), saveState(0));
    settings.setValue(QStringLiteral("addressbar_visible"), ui->actionAddress_Bar->isChecked());
    settings.setValue(QStringLiteral("getpost_visible"), ui->actionShow_hide_get_post_form->isChecked());
    settings.setValue(QStringLiteral("zoom"), zoom);
    settings.endGroup();
}

void MainWindow::on_actionAddress_Bar_toggled(bool)
{
    if (!ui->actionAddress_Bar->isChecked()) {
        ui->widgetAddressBar->hide();
    } else {
        ui->widgetAddressBar->show();
        ui->addressBar->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::on_actionZoom_In_triggered()
{
    zoom = addZoom(zoom, 5);
    updateZoom();
}

void MainWindow::rollZoom(int z)
{
    zoom = addZoom(zoom, z);
    updateZoom();
}

void MainWindow::on_actionZoom_Out_triggered()
{
    zoom = addZoom(zoom, -5);
    updateZoom();
}

void MainWindow::on_actionAbout_triggered()
{
    const QString text = QStringLiteral("<b>") + APP_TITLE + QStringLiteral("</b><br /><br />")
        + readTextResource(QStringLiteral(":/readme.txt"));
    QMessageBox::about(this, APP_NAME, text);
}

void MainWindow::on_webView_customContextMenuRequested(QPoint pos)
{
    ui->menuMenu->exec(ui->webView->mapToGlobal(pos));
}

void MainWindow::on_actionReload_triggered()
{
    ui->webView->reload();
}

void MainWindow::on_webView_urlChanged(const QUrl &arg1)
{
    const QString shown = shownAddress(arg1);
    // what the user is typing stays; the field follows the page once the user leaves it
    if (!userTypesAddress())
        showAddress(shown);
    showLabel();
    // the field follows every move within the page; the history only those the page may store
    if (webPage->addressIsVisit())
        saveWebAddress(shown);
}

void MainWindow::on_webView_loadFinished(bool)
{
    pageLoading = false;
    // the page takes the focus back, but never from a field the user types in
    QWidget *focus = focusWidget();
    if (!qobject_cast<QLineEdit *>(focus) && !qobject_cast<QPlainTextEdit *>(focus))
        ui->webView->setFocus(Qt::OtherFocusReason);
    // a load that showed no page of its own (a file the view cannot show, a stop) leaves the
    // address of the page that is still shown
    if (!userTypesAddress())
        showPageAddress();
    // the blank page the window starts on is no page to go back to
    QWebHistory *history = webPage->history();
    if (history->currentItemIndex() == 1 && history->itemAt(0).url() == QUrl(QStringLiteral("about:blank")))
        history->clear();
    hideLoading();
}

void MainWindow::on_webView_titleChanged(const QString &)
{
    // a page may rename itself thousands of times in one go: the window takes the name it ends on
    if (!titlePending) {
        titlePending = true;
        QTimer::singleShot(0, this, &MainWindow::showPageTitle);
    }
    // a new title is no load: a player that puts its time in the title would keep the label up
    if (pageLoading)
        showLoading();
}

void MainWindow::showPageTitle()
{
    titlePending = false;
    // a move inside the page reports an empty title while the page keeps its own: ask the page
    const QString title = ui->webView->title();
    // the blank start page has no title: the window keeps the browser's own
    if (title.isEmpty() && ui->webView->url() == QUrl(QStringLiteral("about:blank")))
        return;
    setWindowTitle(title);
    // on X11 the older name property goes out through a second, buffered channel that only the
    // next drawing would push: a page renamed while nothing redraws kept its old name for good,
    // and a flood of names filled that channel until the connection broke
    QGuiApplication::sync();
}

void MainWindow::on_actionGo_to_triggered()
{
    ui->addressBar->selectAll();
    ui->addressBar->setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_addressBar_returnPressed()
{
    // Enter ends the typing: the page has the keys while it loads and after
    ui->webView->setFocus(Qt::OtherFocusReason);
    loadRequest(ui->addressBar->text());
}

void MainWindow::on_actionBack_triggered()
{
    ui->webView->back();
}

void MainWindow::on_actionForward_triggered()
{
    ui->webView->forward();
}

void MainWindow::loadRequest(QString req)
{
    const QUrl url = resolveAddress(req);
    showAddress(shownAddress(url));
    // the password goes to the engine for the login, never to the field or the history
    webPage->loadForUser(QNetworkRequest(url));
    showLoading();
    saveWebAddress(req);
}

void MainWindow::on_pushButtonBack_clicked()
{
    ui->actionBack->activate(QAction::Trigger);
}

void MainWindow::on_pushButtonForward_clicked()
{
    ui->actionForward->activate(QAction::Trigger);
}

void MainWindow::updateZoom()
{
    if (zoom < 0)
        zoom = 0;
    setPageZoom(zoomFactor(zoom));
}

void MainWindow::setPageZoom(qreal factor)
{
    // what was at the top of the view stays there as the page grows or shrinks around it
    QWebFrame *frame = webPage->mainFrame();
    const QPoint position = frame->scrollPosition();
    const QSize before = frame->contentsSize();
    ui->webView->setZoomFactor(factor);
    const QSize after = frame->contentsSize();
    frame->setScrollPosition(QPoint(keptScroll(position.x(), before.width(), after.width()),
                                    keptScroll(position.y(), before.height(), after.height())));
}

void MainWindow::saveWebAddress(QString url)
{
    // a longer address still loads; only the history and the completer leave it out
    if (url.size() > HISTORY_MAX_LENGTH)
        return;
    const QString text = historyText(url);
    historyThread->store(text);
    completerModel->appendRow(new QStandardItem(text));
}

void MainWindow::on_webView_downloadRequested(const QNetworkRequest &req)
{
    qDebug() << "download: " << req.url().toString();
}

void MainWindow::on_webView_unsupportedContent(QNetworkReply *reply)
{
    qDebug() << "unsupported: " << reply->url().toString();
    // nobody reads it: stop the transfer, and the reply is ours to release
    reply->abort();
    reply->deleteLater();
}

void MainWindow::on_actionShow_hide_get_post_form_triggered()
{
    ui->widgetGetPostForm->setVisible(ui->actionShow_hide_get_post_form->isChecked());
}

void MainWindow::sendForm(QNetworkAccessManager::Operation operation)
{
    // the address is taken as it stands: no address rules for hand-made requests
    const QNetworkRequest request(QUrl(ui->addressBar->text(), QUrl::TolerantMode));
    webPage->loadForUser(request, operation, ui->plainTextEdit->document()->toPlainText().toLatin1());
}

void MainWindow::on_pushButtonGet_clicked()
{
    sendForm(QNetworkAccessManager::GetOperation);
}

void MainWindow::on_pushButtonPost_clicked()
{
    sendForm(QNetworkAccessManager::PostOperation);
}

void MainWindow::on_actionClear_History_triggered()
{
    if (!confirm(QStringLiteral("Are you sure to delete all history?")))
        return;
    showLoading(QStringLiteral("Deleting..."));
    historyThread->clear();
    historyCleared = true;
    // what was deleted is no longer offered either
    completerModel->removeRows(0, completerModel->rowCount());
    hideLoading();
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

void MainWindow::showLoading(QString msg)
{
    loadingLabel->setText(msg.isEmpty() ? QStringLiteral("Loading...") : msg);
    showLabel();
}

void MainWindow::showLabel()
{
    loadingLabel->show();
    // no load to end with "Done.": it goes by itself; a load keeps it, whatever hide was due
    if (pageLoading)
        labelHideTimer->stop();
    else
        labelHideTimer->start();
}

void MainWindow::hideLoading(QString msg)
{
    loadingLabel->setText(msg.isEmpty() ? QStringLiteral("Done.") : msg);
    labelHideTimer->start();
}

void MainWindow::on_actionZoom_Normal_triggered()
{
    zoom = 0;
    setPageZoom(1.0);
}

void MainWindow::resetZoom()
{
    on_actionZoom_Normal_triggered();
}

void MainWindow::checkForUpdate()
{
    QCoreApplication::processEvents();
    const QString page = httpGet(APP_URL).trimmed();
    if (page.isEmpty())
        return;
    const QString version = publishedVersion(page);
    if (!isNewerVersion(APP_VERSION, version))
        return;
    // closed while the page was on its way: the user has left, ask nothing
    if (!isVisible())
        return;
    show();
    // the version comes from the network: shown as text, never as markup
    const int answer = QMessageBox::information(this, APP_ID,
        QStringLiteral("An update available!<h1>") + version.toHtmlEscaped() + QStringLiteral("</h1>"),
        QStringLiteral("Download"), QStringLiteral("Later"), QString(), 0, -1);
    if (answer == 0) {
        openWithDesktop(QUrl(APP_URL, QUrl::TolerantMode));
        close();
    }
}

QString MainWindow::httpGet(QString url, QString outputType)
{
    QNetworkAccessManager manager(this);
    QEventLoop loop(this);
    connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 6.3; WOW64; rv:32.0) Gecko/20100101 Firefox/32.0");
    QNetworkReply *reply = manager.get(request);
    loop.exec();
    // the loop also ends when the application quits: an unfinished reply counts as a failure
    if (!reply->isFinished()) {
        reply->abort();
        return QString();
    }
    return pageText(reply->readAll(), outputType);
}

bool MainWindow::confirm(QString message)
{
    return QMessageBox::information(this, APP_ID, message, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}
