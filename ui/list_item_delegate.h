#pragma once

#include <QStyledItemDelegate>

class QListView;

namespace porlak {

// How high a browser list's entries are.
constexpr int kBrowserItemHeight = 16;

// Gives a browser list its common settings: one selected entry, no editing, entries
// kBrowserItemHeight pixels high with their glyphs, drawn by ListItemDelegate.
void set_up_browser_list(QListView* list);

// Draws the browser's list entries at a fixed height, each shifted right by its
// indent level (Qt::UserRole + 1, an int; none means 0).
class ListItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int kIndentRole = Qt::UserRole + 1;
    static constexpr int kIndentStep = 10;

    ListItemDelegate(int item_height, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int item_height_;
};

}  // namespace porlak
