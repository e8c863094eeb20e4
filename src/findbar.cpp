// The find field: finds text in the page as it is typed, marks the matches and steps through them.
// It runs no script in the page: all it asks of the page is the engine's own find, which moves the
// page's selection as a search in any other way would, and the page's text and scroll position.
#include "findbar.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStyle>
#include <QWebFrame>
#include <QWebPage>
#include <climits>

// a key waits this long for the next before its text is searched, so that neither the window
// nor the page follows ordinary typing letter by letter; the marks wait longer
static const int SEARCH_PAUSE_MS = 250;
static const int MARK_PAUSE_MS = 400;
static const int RECHECK_MS = 1000;
// the walk to the first match that shows gives the window back this often
static const int WALK_TURN_MS = 30;
// taller pages keep a copy of their text: the engine takes seconds to find nothing in them
static const int LONG_PAGE_HEIGHT = 300000;
// the text the engine walks through in about 70 ms
static const int FAR_CHARS = 1000000;

bool mayMarkAll(int pageTextLength, int matches)
{
    // measured: about 0.1 ms per 1,000 characters of text and 0.16 ms per match
    return pageTextLength <= 300000 && matches <= 150;
}

QString asciiSearchText(const QString &pageText)
{
    for (const QChar c : pageText) {
        if (c.unicode() > 0x7f)
            return QString();
    }
    return pageText.toLower();
}

bool textRulesOut(const QString &asciiText, const QString &typed)
{
    return !asciiText.isNull() && asciiSearchText(typed) == typed.toLower() && !asciiText.contains(typed.toLower());
}

// the text the engine searches: the page's and its frames'
static QString frameText(const QWebFrame *frame)
{
    QString text = frame->toPlainText();
    const QList<QWebFrame *> children = frame->childFrames();
    for (const QWebFrame *child : children)
        text += QLatin1Char('\n') + frameText(child);
    return text;
}

FindBar::FindBar(QWebPage *page, QWidget *parent)
    : QLineEdit(parent)
    , page(page)
{
    setObjectName(QStringLiteral("findBar"));
    setPlaceholderText(QStringLiteral("Find in page: Enter for the next, Shift+Enter for the previous, Escape to close"));
    hide();
    connect(this, &QLineEdit::textEdited, this, &FindBar::findTyped);
    for (QTimer *timer : {&searchTimer, &markTimer, &walkTimer})
        timer->setSingleShot(true);
    searchTimer.setInterval(SEARCH_PAUSE_MS);
    markTimer.setInterval(MARK_PAUSE_MS);
    connect(&searchTimer, &QTimer::timeout, this, &FindBar::search);
    connect(&markTimer, &QTimer::timeout, this, &FindBar::markAll);
    connect(&walkTimer, &QTimer::timeout, this, &FindBar::walk);
    // a page that grows or shrinks has changed its text: a text it did not hold (the field is
    // red) is looked for again once it has settled, as a listing or a long page comes in
    recheckTimer.setSingleShot(true);
    recheckTimer.setInterval(RECHECK_MS);
    connect(&recheckTimer, &QTimer::timeout, this, &FindBar::search);
    connect(page->mainFrame(), &QWebFrame::contentsSizeChanged, this, [this] {
        pageTextStale = true;
        if (isVisible() && !property("found").toBool() && !text().isEmpty() && !walkTimer.isActive())
            recheckTimer.start();
    });
}

void FindBar::open()
{
    show();
    setFocus(Qt::OtherFocusReason);
    selectAll();
    // the marks went when it closed: a text kept from before finds again, from the top of what is shown
    onMatch = false;
    // a long page's text is copied as the field opens, not at the first key
    pageTextStale = true;
    copyLongPage();
    search();
}

void FindBar::end()
{
    if (isHidden())
        return;
    searchTimer.stop();
    markTimer.stop();
    walkTimer.stop();
    recheckTimer.stop();
    const bool hadFocus = hasFocus();
    hide();
    page->findText(QString(), QWebPage::HighlightAllOccurrences);
    if (hadFocus)
        page->view()->setFocus(Qt::OtherFocusReason);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        step(event->modifiers() & Qt::ShiftModifier);
        break;
    case Qt::Key_Escape:
        end();
        break;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void FindBar::findTyped()
{
    markTimer.stop();
    walkTimer.stop();
    // the marks of the text before are wrong for this one
    page->findText(QString(), QWebPage::HighlightAllOccurrences);
    searchTimer.start();
}

bool FindBar::longPage() const
{
    return page->mainFrame()->contentsSize().height() > LONG_PAGE_HEIGHT;
}

void FindBar::copyLongPage()
{
    if (!pageTextStale || !longPage())
        return;
    pageText = asciiSearchText(frameText(page->mainFrame()));
    pageTextStale = false;
    matchAt = -1;
}

bool FindBar::ruledOutOnLongPage(const QString &typed)
{
    if (!longPage())
        return false;
    copyLongPage();
    return textRulesOut(pageText, typed);
}

// Selects the match of `typed` that starts at `target` in the page's text. The engine reads the
// page from where it starts to the match, and a backward search from the top to where it starts:
// so it goes on from the match selected when that is shorter, else from the top. Only the user's
// own Enter takes a way that holds the window.
bool FindBar::selectOnLongPage(const QString &typed, int target, bool usersOwnStep)
{
    const int fromHere = matchAt < 0 ? INT_MAX : target >= matchAt ? target - matchAt : matchAt;
    const int fromTop = target == pageText.indexOf(typed.toLower()) ? target : INT_MAX;
    if (qMin(fromHere, fromTop) > FAR_CHARS && !usersOwnStep) {
        // it is there, too far on to be brought into view now: Enter goes to it
        onMatch = false;
        showFound(true);
        return false;
    }
    bool found;
    if (fromHere <= fromTop) {
        found = page->findText(typed, target < matchAt ? QWebPage::FindBackward : QWebPage::FindFlags());
    } else {
        page->findText(QString());
        found = page->findText(typed);
    }
    matchAt = found ? target : -1;
    settle(found);
    return found;
}

void FindBar::search()
{
    searchTimer.stop();
    walkTimer.stop();
    recheckTimer.stop();
    const QString typed = text();
    if (typed.isEmpty()) {
        onMatch = false;
        showFound(true);
        return;
    }
    if (ruledOutOnLongPage(typed)) {
        settle(false);
        return;
    }
    const bool onLongPage = longPage() && !pageText.isNull() && !asciiSearchText(typed).isNull();
    if (onLongPage && onMatch && matchAt >= 0) {
        // a longer text stays on the match it grew from, if it still matches there
        const int next = pageText.indexOf(typed.toLower(), matchAt);
        selectOnLongPage(typed, next >= 0 ? next : pageText.indexOf(typed.toLower()), false);
        return;
    }
    if (onLongPage) {
        const int first = pageText.indexOf(typed.toLower());
        if (first > FAR_CHARS) {
            selectOnLongPage(typed, first, false);
            return;
        }
    }
    // the engine searches on from the selection, so a longer text stays on the match it grew from
    if (onMatch && !page->selectedText().isEmpty()) {
        settle(page->findText(typed, QWebPage::FindWrapsAroundDocument));
        return;
    }
    // a new search starts at the top of the page and walks to the top of what is shown
    walkText = typed;
    walkFrom = page->mainFrame()->scrollPosition();
    walkWrapped = false;
    walkSteps = 0;
    matchAt = -1;
    page->findText(QString());
    walk();
}

void FindBar::walk()
{
    QWebFrame *frame = page->mainFrame();
    QElapsedTimer turn;
    turn.start();
    do {
        if (!page->findText(walkText)) {
            frame->setScrollPosition(walkFrom);
            page->findText(QString());
            // none below what is shown: the first from the top that shows, else the very first
            if (!walkWrapped) {
                walkWrapped = true;
                walkSteps = 0;
                if (page->findText(walkText)) {
                    page->findText(QString());
                    walkTimer.start();
                    return;
                }
                settle(false);
                return;
            }
            walkSteps = 1;
            settle(page->findText(walkText));
            walkSettled();
            return;
        }
        ++walkSteps;
        // the engine has scrolled the match into view: upwards when it lies above what was shown
        const QPoint revealed = frame->scrollPosition();
        if ((walkWrapped || revealed.y() >= walkFrom.y()) && revealedMatchShows(revealed)) {
            settle(true);
            walkSettled();
            return;
        }
        frame->setScrollPosition(walkFrom);
    } while (turn.elapsed() < WALK_TURN_MS);
    walkTimer.start();
}

// on a long page, where the walk's match starts in the page's text
void FindBar::walkSettled()
{
    if (!longPage() || pageText.isNull())
        return;
    const QString lower = walkText.toLower();
    matchAt = -1;
    for (int n = 0; n < walkSteps; ++n) {
        matchAt = pageText.indexOf(lower, matchAt + 1);
        if (matchAt < 0)
            return;
    }
}

// A match that the engine could not scroll into view may lie in a part of the page that never
// shows (a menu parked beside the page). Scrolled away and found again, such a match leaves the
// page where it is; one that can be seen is brought back.
bool FindBar::revealedMatchShows(QPoint shownFrom)
{
    QWebFrame *frame = page->mainFrame();
    const int away = page->viewportSize().height();
    frame->setScrollPosition(shownFrom + QPoint(0, away));
    if (frame->scrollPosition() == shownFrom)
        frame->setScrollPosition(shownFrom - QPoint(0, away));
    const QPoint probe = frame->scrollPosition();
    // a page that does not scroll shows all it has
    if (probe == shownFrom)
        return true;
    // the same match again: from the one before it, or from the top when it is the first
    if (!page->findText(walkText, QWebPage::FindBackward))
        page->findText(QString());
    frame->setScrollPosition(probe);
    page->findText(walkText);
    const bool shows = frame->scrollPosition() != probe;
    frame->setScrollPosition(shownFrom);
    return shows;
}

void FindBar::settle(bool found)
{
    onMatch = found;
    showFound(found);
    if (found)
        markTimer.start();
}

void FindBar::step(bool backward)
{
    if (text().isEmpty())
        return;
    // the text typed is found first, if that is still to come
    if (searchTimer.isActive() || walkTimer.isActive()) {
        search();
        return;
    }
    if (ruledOutOnLongPage(text())) {
        settle(false);
        return;
    }
    if (longPage() && !pageText.isNull() && !asciiSearchText(text()).isNull()) {
        const QString lower = text().toLower();
        int target = matchAt < 0 ? -1 : backward ? pageText.lastIndexOf(lower, qMax(0, matchAt - 1)) : pageText.indexOf(lower, matchAt + 1);
        if (target < 0 || (backward && target >= matchAt))
            target = backward ? pageText.lastIndexOf(lower) : pageText.indexOf(lower);
        selectOnLongPage(text(), target, true);
        return;
    }
    QWebPage::FindFlags flags = QWebPage::FindWrapsAroundDocument;
    if (backward)
        flags |= QWebPage::FindBackward;
    onMatch = page->findText(text(), flags);
    showFound(onMatch);
}

void FindBar::markAll()
{
    const QString typed = text();
    if (!onMatch || typed.isEmpty() || page->mainFrame()->contentsSize().height() > LONG_PAGE_HEIGHT)
        return;
    // taken afresh: a short page's text costs little, and the page may have changed it
    const QString shown = frameText(page->mainFrame());
    if (mayMarkAll(shown.size(), shown.count(typed, Qt::CaseInsensitive)))
        page->findText(typed, QWebPage::HighlightAllOccurrences);
}

void FindBar::showFound(bool found)
{
    if (property("found").toBool() == found && property("found").isValid())
        return;
    setProperty("found", found);
    // the style sheet colours a text with no match: it reads the property when polished
    style()->unpolish(this);
    style()->polish(this);
}
