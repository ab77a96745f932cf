/*
 * Indents list entries by changing only the geometry around Qt's own delegate, which still does
 * the drawing; painting and the size hint add the same indent, so the hinted width has room for
 * what is painted.
 */
#include "list_item_delegate.h"

#include <QListView>

namespace porlak {

void set_up_browser_list(QListView* list)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(kBrowserItemHeight, kBrowserItemHeight));
    // A view doesn't own its delegate; as parent, the list deletes it.
    list->setItemDelegate(new ListItemDelegate(kBrowserItemHeight, list));
}

ListItemDelegate::ListItemDelegate(int item_height, QObject* parent)
    : QStyledItemDelegate(parent), item_height_(item_height)
{
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem shifted = option;
    // Only the left edge moves: level 2 starts 20 pixels further in, and the right edge stays put.
    shifted.rect.setLeft(option.rect.left() + index.data(kIndentRole).toInt() * kIndentStep);
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return QSize(natural.width() + index.data(kIndentRole).toInt() * kIndentStep, item_height_);
}

}  // namespace porlak
