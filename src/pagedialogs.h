// The page's own dialogs: alert, confirm and prompt, their texts bounded, the silence a page
// that shows one after another can be given, and the browser's own questions, all asked alike:
// about leaving the page, about another program and about sending a form again.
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

// How long a question of ours takes no click and no key once it is up, in ms: a click or a key
// meant for the page cannot answer it. Escape and closing the question cancel at once.
constexpr int QUESTION_INPUT_DELAY = 1000;

// Asks a question of ours over `parent`, with the two buttons `accept` and `reject`, neither
// pressed by a letter; `reject` is the default, and both take input after `inputDelay` ms.
// True once the user chose `accept`.
bool askQuestion(QWidget *parent, const QString &title, const QString &text, const QString &accept,
                 const QString &reject, int inputDelay = QUESTION_INPUT_DELAY);

// Asks the question over `parent`; true once the user chose to open the link.
bool askOtherProgram(QWidget *parent, const QUrl &url, int inputDelay = QUESTION_INPUT_DELAY);

// Asks before a form is sent again, as Reload, Back or Forward would; true once the user chose to.
bool askSendFormAgain(QWidget *parent, int inputDelay = QUESTION_INPUT_DELAY);

class PageDialogs
{
public:
    PageDialogs();

    // Each shows its dialog over `parent`, titled with `host`. A silenced page's dialogs answer
    // at once: alert nothing, confirm false, prompt null.
    void alert(QWidget *parent, const QString &host, const QString &message);
    bool confirm(QWidget *parent, const QString &host, const QString &message);
    bool prompt(QWidget *parent, const QString &host, const QString &message, const QString &defaultValue,
                QString *result);

    // The browser's own question before the page is left, in its own words; it counts as one
    // of the page's dialogs, since the page brings it up.
    bool askLeave(QWidget *parent, int inputDelay = QUESTION_INPUT_DELAY);

    bool silenced() const { return blocked; }
    // Another page the user loads may show dialogs again.
    void reset();

private:
    enum class Kind { Alert, Confirm, Prompt };
    bool show(QWidget *parent, Kind kind, const QString &host, const QString &message, QString *input);
    // counts one more dialog; true from the one that may offer the silence
    bool countShown();

    bool blocked = false;
    QElapsedTimer clock;
    QList<qint64> recent;
};
