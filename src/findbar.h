// The find field: finds text in the page as it is typed, marks the matches and steps through them.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QTimer>

class QWebPage;

// Whether the engine may mark every match at once: marking walks the whole text of the page and
// costs a little more per match, all while the window waits, so only a page of moderate length
// with few matches is marked.
bool mayMarkAll(int pageTextLength, int matches);

// A page's text in lower case, for telling that a text is not on the page; null when the page holds
// more than plain ASCII. The engine compares as a collator does ("e" finds "é", "ss" finds "ß"),
// so only plain ASCII can be compared here.
QString asciiSearchText(const QString &pageText);
// Whether such a text shows that the engine cannot find `typed` in the page.
bool textRulesOut(const QString &asciiText, const QString &typed);

class FindBar : public QLineEdit
{
    Q_OBJECT

public:
    FindBar(QWebPage *page, QWidget *parent);

    void open();
    // closes the field and takes the marks off the page; the page gets the focus the field had
    void end();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void findTyped();
    void search();
    void walk();
    void walkSettled();
    bool revealedMatchShows(QPoint shownFrom);
    void settle(bool found);
    void step(bool backward);
    void markAll();
    bool longPage() const;
    void copyLongPage();
    bool ruledOutOnLongPage(const QString &typed);
    bool selectOnLongPage(const QString &typed, int target, bool usersOwnStep);
    void showFound(bool found);

    QWebPage *page;
    bool onMatch = false;   // a match of the text typed so far is selected
    // a key only starts this: the search runs when typing pauses, for the text typed by then
    QTimer searchTimer;
    QTimer markTimer;
    QTimer recheckTimer;
    // a new search walks from the top of the page to the first match that shows at or below the
    // top of what is shown, a little per turn of the event loop
    QTimer walkTimer;
    QString walkText;
    QPoint walkFrom;
    bool walkWrapped = false;
    int walkSteps = 0;
    // a long page's text (see asciiSearchText): a text it does not hold costs no walk through the
    // whole page, and the engine is sent the shorter way to a match, from where it stands or from
    // an end, never one that holds the window
    QString pageText;
    bool pageTextStale = true;
    int matchAt = -1;   // where the selected match starts in it, -1 when not known
};
