#include "file_list_box.h"

#include "browser_list.h"
#include "file_list_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace porlak {

FileListBox::FileListBox(QWidget* parent)
    : QListView(parent), model_(new FileListModel(StyleGlyph(this, QStyle::SP_FileIcon, "text-file"), this))
{
    setModel(model_);
    set_up_browser_list(this);
}

void FileListBox::setDirectory(const std::filesystem::path& folder, const std::vector<std::string>& files)
{
    std::vector<std::string> shown;
    for (const std::string& name : files)
        if (mask_.matches(name))
            shown.push_back(name);
    announced_row_ = -1;
    directory_ = folder;
    model_->setNames(std::move(shown));
    emit changed();
}

std::filesystem::path FileListBox::FileName() const
{
    const int row = selectedRow();
    if (row < 0)
        return {};
    return directory_ / model_->names()[std::size_t(row)];
}

const std::vector<std::string>& FileListBox::entryNames() const
{
    return model_->names();
}

int FileListBox::count() const
{
    return model_->rowCount();
}

int FileListBox::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void FileListBox::selectQuietly(const std::filesystem::path& path)
{
    int row = -1;
    if (!path.empty() && path.parent_path() == directory_) {
        const auto& names = model_->names();
        const auto it = std::find(names.begin(), names.end(), path.filename().native());
        if (it != names.end())
            row = int(it - names.begin());
    }
    // The change event comes only for a row other than the one announced.
    announced_row_ = row;
    showAnnouncedRow();
    // Qt selects the entry a key moved to once more after the change event was handled;
    // the row put back here stays until the event that picked is done.
    holding_ = events_ > 0;
}

void FileListBox::showAnnouncedRow()
{
    if (announced_row_ < 0)
        selectionModel()->clear();
    else
        selectionModel()->setCurrentIndex(model_->index(announced_row_, 0), QItemSelectionModel::ClearAndSelect);
}

template <class Handler>
bool FileListBox::holdingSelection(Handler&& handler)
{
    ++events_;
    const bool handled = handler();
    if (--events_ == 0 && holding_) {
        showAnnouncedRow();
        holding_ = false;
    }
    return handled;
}

bool FileListBox::event(QEvent* event)
{
    return holdingSelection([&] { return QListView::event(event); });
}

bool FileListBox::viewportEvent(QEvent* event)
{
    return holdingSelection([&] { return QListView::viewportEvent(event); });
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Qt lets Ctrl+click or Ctrl+Space take the selection away; a file list always
    // keeps its selected entry.
    const auto flags = QListView::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect)
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void FileListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    const int row = selectedRow();
    if (row < 0 || row == announced_row_ || holding_)
        return;
    announced_row_ = row;
    emit changed();
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first entry current when the list gets the focus; here an entry
    // becomes current only when the user picks it, so the first Down picks the first.
    const bool had_current = currentIndex().isValid();
    QListView::focusInEvent(event);
    if (!had_current)
        selectionModel()->clearCurrentIndex();
}

void FileListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt's list tells its new current entry as focused even while the focus is elsewhere
    // (a folder change clears it); then it is not told.
    if (hasFocus())
        QListView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void FileListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // Qt marks the focus on the current entry; until one is picked the mark stands where the
    // first entry is, as in a list box, so the list shows that it has the focus.
    if (!hasFocus() || currentIndex().isValid())
        return;
    const QRect first = count() > 0 ? visualRect(model_->index(0, 0)) : QRect(0, 0, 0, kBrowserItemHeight);
    QStyleOptionFocusRect mark;
    mark.initFrom(this);
    mark.rect = QRect(0, first.top(), viewport()->width(), first.height());
    mark.backgroundColor = palette().color(QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
}

}  // namespace porlak
