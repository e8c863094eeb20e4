// The page's own dialogs: alert, confirm and prompt, their texts bounded, the silence a page
// that shows one after another can be given, and the browser's own questions about leaving the
// page and about another program.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

class QUrl;
class QWidget;

// A text a page gives us to keep, such as a prompt's answer, cut to a length a dialog can hold.
QString boundedPageText(const QString &text);

// A text a page gives us to show: bounded in length and in lines, with long unbroken runs given
// places to wrap, so that the dialog's buttons stay on the screen.
QString shownPageText(const QString &text);

// The question before another program starts for `url`, in our own words: the scheme cut short,
// the address with nothing hidden or reordered, and a long one shown by its start and its end.
QString otherProgramQuestion(const QUrl &url);

// Asks the question over `parent`; true once the user chose to open the link.
bool askOtherProgram(QWidget *parent, const QUrl &url);

class PageDialogs
{
public:
    PageDialogs();

    // Each shows its dialog over `parent`, titled with `host`. A silenced page's dialogs answer
    // at once: alert nothing, confirm false, prompt null. While `leaving`, confirm is the
    // browser's own leave-page question, and a silenced page lets the user go.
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
