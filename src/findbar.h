// The find field: finds text in the page as it is typed, marks every match and steps through them.
#pragma once

#include <QLineEdit>

class QWebPage;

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
    void step(bool backward);
    void showFound(bool found);

    QWebPage *page;
    bool onMatch = false;   // a match of the text typed so far is selected
};
