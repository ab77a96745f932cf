#pragma once

#include "style_glyph.h"

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace porlak {

// The file list's entries: file names as bytes, each shown with the same glyph. The
// whole list is replaced at once, so a folder of a hundred thousand files costs one
// model reset rather than one insertion per file; display texts are made only for the
// rows the view asks about.
class FileListModel : public QAbstractListModel {
public:
    FileListModel(StyleGlyph glyph, QObject* parent);

    void setNames(std::vector<std::string> names);
    const std::vector<std::string>& names() const { return names_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    StyleGlyph glyph_;
    std::vector<std::string> names_;
};

}  // namespace porlak
