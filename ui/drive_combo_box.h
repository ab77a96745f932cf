#pragma once

#include "failure.h"

#include <QComboBox>

#include <filesystem>
#include <vector>

namespace porlak {

class DirectoryListBox;

// The browser's drive box: the mounted file systems a user would pick, shown by
// their mount points. Each drive remembers its own current folder. Picking a drive
// moves the linked folder list to that folder; when that fails the failure goes to
// the default failure handler and the lists stay where they were. When the folder
// list moves onto another drive, the box follows without raising anything.
class DriveComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveComboBox(QWidget* parent);

    void setDirList(DirectoryListBox* dir_list);
    // Fills the box with the drives; the one holding the start folder remembers it.
    void setDrives(std::vector<std::filesystem::path> mount_points,
                   const std::filesystem::path& start_folder);
    const std::vector<std::filesystem::path>& mountPoints() const { return mount_points_; }
    const std::filesystem::path& driveFolder(int drive) const { return folders_[std::size_t(drive)]; }

private:
    void pick(int drive);
    void follow(const std::filesystem::path& folder);

    DirectoryListBox* dir_list_ = nullptr;
    std::vector<std::filesystem::path> mount_points_;
    std::vector<std::filesystem::path> folders_;
};

}  // namespace porlak
