#include "directory_list_box.h"

#include "default_failure_handler.h"
#include "file_list_box.h"
#include "folder_listing.h"
#include "list_item_delegate.h"
#include "qt_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace porlak {

namespace {

constexpr int kItemHeight = 16;

QListWidgetItem* add_entry(QListWidget* list, const QIcon& glyph, const QString& text,
                           const std::filesystem::path& path, int indent)
{
    auto* item = new QListWidgetItem(glyph, text, list);
    const std::string& bytes = path.native();
    item->setData(Qt::UserRole, QByteArray(bytes.data(), qsizetype(bytes.size())));
    item->setData(ListItemDelegate::kIndentRole, indent);
    return item;
}

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(kItemHeight, kItemHeight));
    setItemDelegate(new ListItemDelegate(kItemHeight, this));
}

Status DirectoryListBox::setDirectory(const std::filesystem::path& folder)
{
    const std::filesystem::path target = folder.lexically_normal();
    if (target == directory_)
        return std::nullopt;
    auto listing = list_folder(target);
    if (!listing)
        return listing.failure();

    clear();
    directory_ = target;
    const QIcon open_glyph = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed_glyph = style()->standardIcon(QStyle::SP_DirClosedIcon);
    std::filesystem::path walked;
    int indent = 0;
    QListWidgetItem* here = nullptr;
    for (const auto& part : target) {
        if (part.empty())
            continue;
        walked /= part;
        here = add_entry(this, open_glyph, display_path(part), walked, indent++);
    }
    for (const std::string& name : listing.value().folders)
        add_entry(this, closed_glyph, display_text(name), target / name, indent);
    setCurrentItem(here);

    if (file_list_)
        file_list_->setDirectory(target, listing.value().files);
    emit directoryChanged(target);
    return std::nullopt;
}

std::filesystem::path DirectoryListBox::entryPath(int row) const
{
    const QListWidgetItem* entry = item(row);
    if (!entry)
        return {};
    const QByteArray bytes = entry->data(Qt::UserRole).toByteArray();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void DirectoryListBox::open(int row)
{
    if (row < 0)
        return;
    if (const Status failure = setDirectory(entryPath(row)))
        show_default_failure(failure_message(*failure));
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            open(index.row());
    }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace porlak
