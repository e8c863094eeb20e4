// The address field's completer and its list.
#include "addresscompleter.h"

#include <QApplication>
#include <QCompleter>
#include <QListView>
#include <QStyledItemDelegate>

// Rows as wide as the list: a wider row would be laid out whole and scroll rather than be cut.
class CutRows : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // the row's height, from its font and one letter: the whole text would be measured for
        // a width the list never gives it
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        row.text = QStringLiteral("W");
        const QStyle *style = row.widget ? row.widget->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), row.widget);
    }
};

QCompleter *addressCompleter(QAbstractItemModel *model, QObject *parent)
{
    auto *completer = new QCompleter(parent);
    completer->setModel(model);
    auto *list = new QListView;
    // every row is as high as the first: the list measures one, not thousands
    list->setUniformItemSizes(true);
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(new CutRows(list));
    completer->setPopup(list);
    return completer;
}

#include "addresscompleter.moc"
