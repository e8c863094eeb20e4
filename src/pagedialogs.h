// The page's own dialogs: alert, confirm and prompt, their texts bounded, and the silence a page
// that shows one after another can be given.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

class QWidget;

// A text a page gives us to show, cut to a length a dialog can hold.
QString boundedPageText(const QString &text);

class PageDialogs
{
public:
    PageDialogs();

    // Each shows its dialog over `parent`, titled with `host`. A silenced page's dialogs answer
    // at once: alert nothing, confirm false, prompt null; while `leaving`, confirm lets the user go.
    void alert(QWidget *parent, const QString &host, const QString &message);
    bool confirm(QWidget *parent, const QString &host, const QString &message, bool leaving);
    bool prompt(QWidget *parent, const QString &host, const QString &message, const QString &defaultValue,
                QString *result);

    // Another page the user loads may show dialogs again.
    void reset();

private:
    enum class Kind { Alert, Confirm, Prompt };
    bool show(QWidget *parent, Kind kind, const QString &host, const QString &message, QString *input);

    bool blocked = false;
    QElapsedTimer clock;
    QList<qint64> recent;
};
