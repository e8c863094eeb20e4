// The browser's one window: the form, the web view and the state around them.
#pragma once

#include <QMainWindow>
#include <QNetworkAccessManager>
// whole, not declared: moc registers the reply type only when it can see it is a QObject
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QStringList>

#include "webpage.h"

class FindBar;
class HistoryThread;
class QCompleter;
class QLabel;
class QStandardItemModel;
class QTimer;
class Ui_MainWindow;

// The record of every widget, action and layout of the window, filled by the form.
using MainWindowForm = Ui_MainWindow;

// What a window starts from. The browser's own is the default: its files beside the executable,
// the address on its command line, its timers at their real lengths; a test gives each window a
// folder of its own and shorter waits.
struct WindowSetup
{
    PageSetup page;   // the folder for tesk.ini and urls.db3, and the questions' delay
    QStringList arguments = QCoreApplication::arguments();
    int updateCheckDelay = 2000;   // ms after the start
    int labelHideDelay = 1000;     // ms after "Done."
};

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(const WindowSetup &setup, QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void loadTheme();
    void loadConfig();
    void saveConfig();
    void on_actionAddress_Bar_toggled(bool arg1);
    void on_actionZoom_In_triggered();
    void rollZoom(int z);
    void on_actionZoom_Out_triggered();
    void on_actionAbout_triggered();
    void on_webView_customContextMenuRequested(QPoint pos);
    void on_actionReload_triggered();
    void on_webView_urlChanged(const QUrl &arg1);
    void on_webView_loadFinished(bool arg1);
    void on_webView_titleChanged(const QString &title);
    void on_actionGo_to_triggered();
    void on_addressBar_returnPressed();
    void on_actionBack_triggered();
    void on_actionForward_triggered();
    void loadRequest(QString req);
    void on_pushButtonBack_clicked();
    void on_pushButtonForward_clicked();
    void updateZoom();
    void saveWebAddress(QString url);
    // the page sends these, not the view: connected by hand in the constructor
    void on_webView_downloadRequested(const QNetworkRequest &req);
    void on_webView_unsupportedContent(QNetworkReply *reply);
    void on_actionShow_hide_get_post_form_triggered();
    void on_pushButtonGet_clicked();
    void on_pushButtonPost_clicked();
    void on_actionClear_History_triggered();
    void on_actionExit_triggered();
    void showLoading(QString msg = QString());
    void hideLoading(QString msg = QString());
    void on_actionZoom_Normal_triggered();
    void resetZoom();
    void checkForUpdate();
    QString httpGet(QString url, QString outputType = QString());
    bool confirm(QString message);

private:
    bool addressStripPinned() const;
    // puts an address of the browser's own in the field, selected
    void showAddress(const QString &text);
    void showPageAddress();
    void setPageZoom(qreal factor);
    void showPageTitle();
    // the address field has the window's focus and holds a text other than the browser's
    bool userTypesAddress() const;
    void sendForm(QNetworkAccessManager::Operation operation);
    void showLabel();

    MainWindowForm *ui;
    int zoom = 0;
    QString settingsFile;
    QLabel *loadingLabel = nullptr;
    QTimer *labelHideTimer = nullptr;
    bool pageLoading = false;   // between the main frame's loadStarted and the view's loadFinished
    bool titlePending = false;   // a new page title waits for the window's next turn
    QString browsersAddress;   // the address field's text as the browser last put it there
    QCompleter *completer = nullptr;
    QStandardItemModel *completerModel = nullptr;
    QSqlDatabase db;
    HistoryThread *historyThread = nullptr;
    WebPage *webPage = nullptr;   // the view's page, ours
    FindBar *findBar = nullptr;
    bool historyCleared = false;
};
