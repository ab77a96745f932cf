#include "file_list_box.h"

#include "list_item_delegate.h"
#include "qt_text.h"

#include <QByteArray>
#include <QMouseEvent>
#include <QStyle>

namespace porlak {

namespace {
constexpr int kItemHeight = 16;
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent), mask_(kTextFileMask)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(kItemHeight, kItemHeight));
    setItemDelegate(new ListItemDelegate(kItemHeight, this));
}

void FileListBox::setDirectory(const std::filesystem::path& folder,
                               const std::vector<std::string>& files)
{
    const QIcon glyph = style()->standardIcon(QStyle::SP_FileIcon);
    {
        const QSignalBlocker quiet(this);
        clear();
        announced_row_ = -1;
        directory_ = folder;
        for (const std::string& name : files) {
            if (!mask_.matches(name))
                continue;
            auto* item = new QListWidgetItem(glyph, display_text(name), this);
            item->setData(Qt::UserRole, QByteArray(name.data(), qsizetype(name.size())));
        }
    }
    emit changed();
}

std::filesystem::path FileListBox::FileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return {};
    const QByteArray name = selected.front()->data(Qt::UserRole).toByteArray();
    return directory_ / std::string(name.constData(), std::size_t(name.size()));
}

std::vector<std::string> FileListBox::entryNames() const
{
    std::vector<std::string> names;
    for (int row = 0; row < count(); ++row) {
        const QByteArray name = item(row)->data(Qt::UserRole).toByteArray();
        names.emplace_back(name.constData(), std::size_t(name.size()));
    }
    return names;
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const
{
    // Qt lets Ctrl+click or Ctrl+Space take the selection away; a file list always
    // keeps its selected entry.
    const auto flags = QListWidget::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect)
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void FileListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListWidget::selectionChanged(selected, deselected);
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.front().row() == announced_row_)
        return;
    announced_row_ = rows.front().row();
    emit changed();
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first entry current when the list gets the focus; here an entry
    // becomes current only when the user picks it, so the first Down picks the first.
    const bool had_current = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!had_current)
        selectionModel()->clearCurrentIndex();
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

}  // namespace porlak
