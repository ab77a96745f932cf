#pragma once

#include "failure.h"

#include <QListView>

#include <filesystem>

namespace porlak {

class DirectoryListModel;
class FileListBox;

// The browser's folder list: the root, each folder on the way down and the folder
// itself, each one step further indented, then the folder's subfolders. A click only
// moves the selection; a double click or Enter opens the entry. Every change of
// folder sets the linked file list to it; a folder that can't be read fails before
// anything changes and goes to the default failure handler.
class DirectoryListBox : public QListView {
    Q_OBJECT

public:
    explicit DirectoryListBox(QWidget* parent);

    void setFileList(FileListBox* file_list) { file_list_ = file_list; }
    const std::filesystem::path& directory() const { return directory_; }
    // Moves to the absolute folder; a failure leaves everything as it was. Moving to
    // the folder already shown does nothing.
    Status setDirectory(const std::filesystem::path& folder);
    // The folder an entry stands for.
    std::filesystem::path entryPath(int row) const;
    int count() const;
    int currentRow() const { return currentIndex().row(); }
    void setCurrentRow(int row);

signals:
    void directoryChanged(const std::filesystem::path& folder);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void open(int row);
    // Tells screen readers the current entry has the focus, as a list with the focus does.
    void tellCurrentEntry();

    DirectoryListModel* model_;
    FileListBox* file_list_ = nullptr;
    std::filesystem::path directory_;
};

}  // namespace porlak
