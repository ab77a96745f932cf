/*
 * Serves the names last given to setNames as a flat list, where row n is names()[n].
 */
#include "file_list_model.h"

#include "display_text.h"

namespace porlak {

FileListModel::FileListModel(StyleGlyph glyph, QObject* parent) : QAbstractListModel(parent), glyph_(std::move(glyph))
{
}

void FileListModel::setNames(std::vector<std::string> names)
{
    // Views drop their selection and current entry on a reset, so none keeps pointing at a row of
    // the old list.
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children.
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(names_.size()))
        return {};
    const std::string& name = names_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return display_text(name);
    case Qt::DecorationRole:
        return glyph_.icon();
    default:
        return {};
    }
}

}  // namespace porlak
