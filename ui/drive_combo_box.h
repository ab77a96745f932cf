#pragma once

#include "browse/mount_table.h"
#include "failure.h"

#include <QComboBox>

#include <array>
#include <filesystem>
#include <vector>

namespace porlak {

class DirectoryListBox;

// The browser's drive box: the places a user would pick (the home folder, the root,
// removable media, network shares and the other mounted file systems), each shown by
// its name with its full path as the tooltip. Each drive remembers its own current
// folder. Picking a drive moves the linked folder list to that folder; when that
// fails the failure goes to the default failure handler and the lists stay where they
// were. When the folder list moves onto another drive, the box follows without
// raising anything. When the drive holding the folder list's folder is unmounted, the
// lists leave it for the nearest folder above it, as any folder change. Nothing is
// read from a drive until it is picked.
class DriveComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveComboBox(QWidget* parent);

    void setDirList(DirectoryListBox* dir_list);
    // Fills the box with the drives; the one holding the start folder remembers it.
    void setDrives(std::vector<Drive> drives, const std::filesystem::path& start_folder);
    // Takes the drives as they are now, while the program runs: drives that stay keep
    // their folders, new ones start at their own, and the box stays on the drive it
    // shows unless that one went, when it moves to the drive holding the folder list's
    // folder. The lists are not touched and nothing is raised.
    void updateDrives(std::vector<Drive> drives);
    // Takes the drives after a mount or unmount: updateDrives, then, when the drive
    // holding the folder list's folder went, the folder list moves to the nearest folder
    // above it that it can enter (the root at last), and the box shows that folder's
    // drive. When it can enter none, the failure goes to the default failure handler.
    void followMounts(std::vector<Drive> drives);

    const std::vector<Drive>& drives() const { return drives_; }
    const std::filesystem::path& driveFolder(int drive) const { return folders_[std::size_t(drive)]; }

private:
    void pick(int drive);
    // Moves the folder list to the first of the folders it can enter.
    void enterFirst(const std::vector<std::filesystem::path>& folders);
    void follow(const std::filesystem::path& folder);
    // The drive holding the folder, or -1.
    int holding(const std::filesystem::path& folder) const;
    void showDrive(int drive);
    // The box's own tooltip is the full path of the drive it shows.
    void showPath();
    // Tells screen readers the drive now shown (see DriveComboBoxAccessible).
    void tellDrive();
    void insertDrive(int row, const Drive& drive, const std::filesystem::path& folder);
    void removeDrive(int row);
    void describe(int row);
    const QIcon& glyph(DriveKind kind);

    DirectoryListBox* dir_list_ = nullptr;
    std::vector<Drive> drives_;
    std::vector<std::filesystem::path> folders_;
    std::array<QIcon, 6> glyphs_;  // by DriveKind, each made when first shown
    QString told_drive_;
};

}  // namespace porlak
