// The browser's one window: the form, the web view and the state around them.
#pragma once

#include <QMainWindow>
#include <QSqlDatabase>

class QCompleter;
class QLabel;
class QStandardItemModel;
class Ui_MainWindow;

// The record of every widget, action and layout of the window, filled by the form.
using MainWindowForm = Ui_MainWindow;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MainWindowForm *ui;
    int zoom = 0;
    QString settingsFile;
    QLabel *loadingLabel = nullptr;
    QCompleter *completer = nullptr;
    QStandardItemModel *completerModel = nullptr;
    QSqlDatabase db;
};
