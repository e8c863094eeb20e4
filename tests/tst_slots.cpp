// The window's slot table: every slot in its place, with its parameter names.
#include "mainwindow.h"

#include <QMetaMethod>
#include <QtTest>

class tst_Slots : public QObject
{
    Q_OBJECT

private slots:
    void table();
};

void tst_Slots::table()
{
    // Entries follow the class's slot order. "names" is comma-separated, and an empty string means
    // no parameters.
    const struct { const char *signature; const char *names; const char *type; } expected[] = {
        {"loadTheme()", "", "void"},
        {"loadConfig()", "", "void"},
        {"saveConfig()", "", "void"},
        {"on_actionAddress_Bar_toggled(bool)", "arg1", "void"},
        {"on_actionZoom_In_triggered()", "", "void"},
        {"rollZoom(int)", "z", "void"},
        {"on_actionZoom_Out_triggered()", "", "void"},
        {"on_actionAbout_triggered()", "", "void"},
        {"on_webView_customContextMenuRequested(QPoint)", "pos", "void"},
        {"on_actionReload_triggered()", "", "void"},
        {"on_webView_urlChanged(QUrl)", "arg1", "void"},
        {"on_webView_loadFinished(bool)", "arg1", "void"},
        {"on_webView_titleChanged(QString)", "title", "void"},
        {"on_actionGo_to_triggered()", "", "void"},
        {"on_addressBar_returnPressed()", "", "void"},
        {"on_actionBack_triggered()", "", "void"},
        {"on_actionForward_triggered()", "", "void"},
        {"loadRequest(QString)", "req", "void"},
        {"on_pushButtonBack_clicked()", "", "void"},
        {"on_pushButtonForward_clicked()", "", "void"},
        {"updateZoom()", "", "void"},
        {"saveWebAddress(QString)", "url", "void"},
        {"on_webView_downloadRequested(QNetworkRequest)", "req", "void"},
        {"on_webView_unsupportedContent(QNetworkReply*)", "reply", "void"},
        {"on_actionShow_hide_get_post_form_triggered()", "", "void"},
        {"on_pushButtonGet_clicked()", "", "void"},
        {"on_pushButtonPost_clicked()", "", "void"},
        {"on_actionClear_History_triggered()", "", "void"},
        {"on_actionExit_triggered()", "", "void"},
        {"showLoading(QString)", "msg", "void"},
        {"showLoading()", "", "void"},
        {"hideLoading(QString)", "msg", "void"},
        {"hideLoading()", "", "void"},
        {"on_actionZoom_Normal_triggered()", "", "void"},
        {"resetZoom()", "", "void"},
        {"checkForUpdate()", "", "void"},
        {"httpGet(QString,QString)", "url,outputType", "QString"},
        {"httpGet(QString)", "url", "QString"},
        {"confirm(QString)", "message", "bool"},
    };
    const QMetaObject &meta = MainWindow::staticMetaObject;
    // methodOffset skips the methods inherited from the base classes, so exactly the 39 slots
    // declared by MainWindow are counted, one for each table row.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 39);
    for (int i = 0; i < 39; ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        // Each overload is its own entry. For example, showLoading() comes right after
        // showLoading(QString), and httpGet(QString) right after httpGet(QString,QString).
        QCOMPARE(method.methodSignature(), QByteArray(expected[i].signature));
        const QByteArray names = expected[i].names;
        // An empty string would split into one empty name, so it maps to an empty list instead.
        // "url,outputType" splits into two names.
        QCOMPARE(method.parameterNames(), names.isEmpty() ? QList<QByteArray>() : names.split(','));
        // Only the httpGet entries (QString) and confirm (bool) return a value; all the others
        // return void.
        QCOMPARE(QByteArray(method.typeName()), QByteArray(expected[i].type));
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        // Every entry must be a private slot, not a signal or an invokable method.
        QCOMPARE(method.access(), QMetaMethod::Private);
    }
    // The remaining checks require that MainWindow adds no properties, enums or class info of its
    // own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());
    QCOMPARE(meta.classInfoCount(), meta.classInfoOffset());
}

QTEST_APPLESS_MAIN(tst_Slots)
#include "tst_slots.moc"
