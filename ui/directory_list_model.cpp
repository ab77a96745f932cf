/*
 * Lays two vectors end to end as one list: whole ancestor paths, then bare subfolder names.
 * setFolder swaps both within one model reset, so views never see half a change. A row below
 * ancestors_.size() is an ancestor; any other is a subfolder, whose path is joined on request.
 */
#include "directory_list_model.h"

#include "browser_list.h"
#include "display_text.h"

namespace porlak {

DirectoryListModel::DirectoryListModel(StyleGlyph open_glyph, StyleGlyph closed_glyph, QObject* parent)
    : QAbstractListModel(parent), open_glyph_(std::move(open_glyph)), closed_glyph_(std::move(closed_glyph))
{
}

void DirectoryListModel::setFolder(const std::filesystem::path& folder, std::vector<std::string> subfolders)
{
    beginResetModel();
    ancestors_.clear();
    std::filesystem::path walked;
    for (const auto& part : folder) {
        // A path ending in a slash yields an empty last part, which would add the folder a second
        // time.
        if (part.empty())
            continue;
        walked /= part;
        ancestors_.push_back(walked);
    }
    subfolders_ = std::move(subfolders);
    endResetModel();
}

std::filesystem::path DirectoryListModel::entryPath(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (std::size_t(row) < ancestors_.size())
        return ancestors_[std::size_t(row)];
    // For /usr/lib the ancestors are /, /usr and /usr/lib, so row 4 is subfolders_[1] joined to
    // /usr/lib.
    return ancestors_.back() / subfolders_[std::size_t(row) - ancestors_.size()];
}

int DirectoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ancestors_.size() + subfolders_.size());
}

QVariant DirectoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t row = std::size_t(index.row());
    const bool ancestor = row < ancestors_.size();
    switch (role) {
    case Qt::DisplayRole:
        // The root has no filename, so its whole path is shown.
        return ancestor ? display_path(ancestors_[row].has_filename() ? ancestors_[row].filename() : ancestors_[row])
                        : display_text(subfolders_[row - ancestors_.size()]);
    case Qt::DecorationRole:
        return (ancestor ? open_glyph_ : closed_glyph_).icon();
    case Qt::AccessibleDescriptionRole:
        // The nesting the indent shows, for those who can't see it.
        return display_path(entryPath(index.row()));
    case ListItemDelegate::kIndentRole:
        // Under /usr/lib the ancestors get levels 0 to 2 and its subfolders 3.
        return int(ancestor ? row : ancestors_.size());
    default:
        return {};
    }
}

}  // namespace porlak
