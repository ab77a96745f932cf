#pragma once

#include "browse/file_mask.h"

#include <QListView>

#include <filesystem>
#include <string>
#include <vector>

namespace porlak {

class FileListModel;

// The browser's list of the files in one folder that match its mask. Entries keep
// their names' real bytes, so a name that is not valid UTF-8 still opens.
//
// changed() comes after every folder read (with nothing selected) and whenever the
// user moves the selection to another entry; clicking the selected entry, giving the
// list the focus or clicking empty space raises nothing and changes nothing.
//
// Its selection handling works round what QListView does of its own: Ctrl+click and
// Ctrl+Space take the selection away, the first entry becomes current when the list gets
// the focus, and after a key's change event the entry the key moved to is selected once
// more, which would undo a selection put back quietly while the event was handled.
class FileListBox : public QListView {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent);

    void setMask(std::string_view mask) { mask_ = FileMask(mask); }
    const std::filesystem::path& directory() const { return directory_; }
    // Shows the files of a folder read by the caller (names as bytes, any order kept).
    void setDirectory(const std::filesystem::path& folder, const std::vector<std::string>& files);

    // The selected entry's full path; empty when nothing is selected.
    std::filesystem::path FileName() const;
    // The entries' names as bytes, in the list's order.
    const std::vector<std::string>& entryNames() const;
    int count() const;
    // The selected entry's row, or -1.
    int selectedRow() const;
    // Selects the entry of path, or none when it isn't listed, without raising changed():
    // the next pick of another entry raises it as usual.
    void selectQuietly(const std::filesystem::path& path);

signals:
    void changed();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showAnnouncedRow();
    // Runs an event's handler; a selection put back quietly during it is kept to its end.
    template <class Handler>
    bool holdingSelection(Handler&& handler);

    // First, since events come while the members below are made.
    int events_ = 0;  // events being handled, nested
    bool holding_ = false;
    // Every file until the window gives the list its mask.
    FileMask mask_{"*"};
    FileListModel* model_;
    std::filesystem::path directory_;
    int announced_row_ = -1;
};

}  // namespace porlak
