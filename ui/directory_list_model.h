#pragma once

#include "style_glyph.h"

#include <QAbstractListModel>

#include <filesystem>
#include <string>
#include <vector>

namespace porlak {

// The folder list's entries: the root and each folder on the way down to the shown
// folder, each one step further indented and with an open glyph, then the shown
// folder's subfolders (names as bytes) with a closed glyph. Each entry's accessible
// description is its whole path. Replaced in one piece, so
// a folder of a hundred thousand subfolders costs one model reset.
class DirectoryListModel : public QAbstractListModel {
public:
    DirectoryListModel(StyleGlyph open_glyph, StyleGlyph closed_glyph, QObject* parent);

    // folder must be absolute and normal.
    void setFolder(const std::filesystem::path& folder, std::vector<std::string> subfolders);
    // The row of the shown folder itself.
    int folderRow() const { return int(ancestors_.size()) - 1; }
    std::filesystem::path entryPath(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    StyleGlyph open_glyph_;
    StyleGlyph closed_glyph_;
    std::vector<std::filesystem::path> ancestors_;  // the root first, the folder last
    std::vector<std::string> subfolders_;
};

}  // namespace porlak
