#include "browser_list.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QToolTip>

#include <algorithm>

namespace porlak {

void set_up_browser_list(QListView* list)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(kBrowserItemHeight, kBrowserItemHeight));
    list->setItemDelegate(new ListItemDelegate(kBrowserItemHeight, list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
}

ListItemDelegate::ListItemDelegate(int item_height, QObject* parent)
    : QStyledItemDelegate(parent), item_height_(item_height)
{
}

QStyleOptionViewItem ListItemDelegate::shifted(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Deep in the tree the indent stops at half the width, so the glyph and the
    // start of the name stay in view.
    const int indent = std::min(index.data(kIndentRole).toInt() * kIndentStep, option.rect.width() / 2);
    QStyleOptionViewItem moved = option;
    moved.rect.setLeft(option.rect.left() + indent);
    return moved;
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, shifted(option, index), index);
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: a list view makes each entry as wide as the list.
    return QSize(0, item_height_);
}

bool ListItemDelegate::isCutOff(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem drawn = shifted(option, index);
    initStyleOption(&drawn, index);
    const QWidget* widget = drawn.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The style keeps a margin inside the text's rectangle on either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &drawn, widget);
    return QFontMetricsF(drawn.font).horizontalAdvance(drawn.text) > text.width() - 2 * margin;
}

bool ListItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (isCutOff(option, index))
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
    else
        QToolTip::hideText();
    return true;
}

}  // namespace porlak
