#include "directory_list_box.h"

#include "browse/folder_listing.h"
#include "browser_list.h"
#include "default_failure_handler.h"
#include "directory_list_model.h"
#include "file_list_box.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

namespace porlak {

DirectoryListBox::DirectoryListBox(QWidget* parent)
    : QListView(parent),
      model_(new DirectoryListModel(StyleGlyph(this, QStyle::SP_DirOpenIcon, "folder-open"),
                                    StyleGlyph(this, QStyle::SP_DirClosedIcon, "folder"), this))
{
    setModel(model_);
    set_up_browser_list(this);
}

Status DirectoryListBox::setDirectory(const std::filesystem::path& folder)
{
    const std::filesystem::path target = folder.lexically_normal();
    if (target == directory_)
        return {};
    auto listing = list_folder(target);
    if (!listing.ok())
        return listing.failure();

    directory_ = target;
    model_->setFolder(target, std::move(listing.value().folders));
    setCurrentRow(model_->folderRow());

    if (file_list_)
        file_list_->setDirectory(target, listing.value().files);
    emit directoryChanged(target);
    return {};
}

std::filesystem::path DirectoryListBox::entryPath(int row) const
{
    return model_->entryPath(row);
}

int DirectoryListBox::count() const
{
    return model_->rowCount();
}

void DirectoryListBox::setCurrentRow(int row)
{
    setCurrentIndex(model_->index(row, 0));
}

void DirectoryListBox::open(int row)
{
    if (row < 0)
        return;
    if (const Status entered = setDirectory(entryPath(row)); !entered.ok())
        show_default_failure(failure_message(entered.failure()));
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            open(index.row());
    }
}

void DirectoryListBox::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // The list alone would be heard as a list of so many items: the folder it is in is
    // named, after the list's own focus event, which Qt sends once this returns.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            tellCurrentEntry();
    });
}

void DirectoryListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt's list tells its new current entry as focused even while the focus is elsewhere
    // (the drive box moves it); the entry is told only from a list with the focus.
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus())
        tellCurrentEntry();
}

void DirectoryListBox::tellCurrentEntry()
{
    if (!QAccessible::isActive() || !currentIndex().isValid())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(currentRow());
    QAccessible::updateAccessibility(&focused);
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentRow());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace porlak
