// The find field: finds text in the page as it is typed, marks every match and steps through them.
#include "findbar.h"

#include <QKeyEvent>
#include <QStyle>
#include <QWebFrame>
#include <QWebPage>

FindBar::FindBar(QWebPage *page, QWidget *parent)
    : QLineEdit(parent)
    , page(page)
{
    setObjectName(QStringLiteral("findBar"));
    setPlaceholderText(QStringLiteral("Find in page: Enter for the next, Shift+Enter for the previous, Escape to close"));
    hide();
    connect(this, &QLineEdit::textEdited, this, &FindBar::findTyped);
}

void FindBar::open()
{
    show();
    setFocus(Qt::OtherFocusReason);
    selectAll();
    // the marks went when it closed: a text kept from before finds again, from the top of what is shown
    onMatch = false;
    findTyped();
}

void FindBar::end()
{
    if (isHidden())
        return;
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
    page->findText(QString(), QWebPage::HighlightAllOccurrences);
    if (text().isEmpty()) {
        onMatch = false;
        showFound(true);
        return;
    }
    page->findText(text(), QWebPage::HighlightAllOccurrences);
    // the engine searches on from the selection, so a longer text stays on the match it grew from;
    // a new search gets a caret at the top left of what is shown, and the first match from there
    // is found (a page with scripts off is searched from its start)
    if (!onMatch || page->selectedText().isEmpty()) {
        page->findText(QString());
        page->mainFrame()->evaluateJavaScript(QStringLiteral(
            "(function () { var r = document.caretRangeFromPoint(0, 0); if (r) {"
            " var s = getSelection(); s.removeAllRanges(); s.addRange(r); } })()"));
    }
    onMatch = page->findText(text(), QWebPage::FindWrapsAroundDocument);
    showFound(onMatch);
}

void FindBar::step(bool backward)
{
    if (text().isEmpty())
        return;
    QWebPage::FindFlags flags = QWebPage::FindWrapsAroundDocument;
    if (backward)
        flags |= QWebPage::FindBackward;
    onMatch = page->findText(text(), flags);
    showFound(onMatch);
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
