#pragma once

#include <QStyledItemDelegate>

class QListView;

namespace porlak {

// How high a browser list's entries are.
constexpr int kBrowserItemHeight = 16;

// Gives a browser list its common settings: one selected entry, no editing, entries
// kBrowserItemHeight pixels high with their glyphs, as wide as the list, drawn by
// ListItemDelegate. A name too long for the list is cut off with "…" rather than scrolled
// sideways.
void set_up_browser_list(QListView* list);

// Draws the browser's list entries at a fixed height and the list's width, each
// shifted right by its indent level (Qt::UserRole + 1, an int; none means 0). The
// tooltip of an entry whose name is cut off shows the whole name; other entries have
// none.
class ListItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int kIndentRole = Qt::UserRole + 1;
    static constexpr int kIndentStep = 10;

    ListItemDelegate(int item_height, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether the entry's name does not fit where it is drawn.
    bool isCutOff(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    QStyleOptionViewItem shifted(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int item_height_;
};

}  // namespace porlak
