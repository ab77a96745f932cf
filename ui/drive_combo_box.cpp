#include "drive_combo_box.h"

#include "default_failure_handler.h"
#include "directory_list_box.h"
#include "mount_table.h"
#include "qt_text.h"

#include <QStyle>

namespace porlak {

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &DriveComboBox::pick);
}

void DriveComboBox::setDirList(DirectoryListBox* dir_list)
{
    dir_list_ = dir_list;
    connect(dir_list, &DirectoryListBox::directoryChanged, this, &DriveComboBox::follow);
}

void DriveComboBox::setDrives(std::vector<std::filesystem::path> mount_points,
                              const std::filesystem::path& start_folder)
{
    mount_points_ = std::move(mount_points);
    folders_ = mount_points_;
    const QSignalBlocker quiet(this);
    clear();
    const QIcon glyph = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const auto& point : mount_points_)
        addItem(glyph, display_path(point));
    const std::size_t holding = mount_holding(mount_points_, start_folder);
    if (holding < folders_.size()) {
        folders_[holding] = start_folder;
        setCurrentIndex(int(holding));
    }
}

void DriveComboBox::pick(int drive)
{
    if (drive < 0 || !dir_list_)
        return;
    if (const Status failure = dir_list_->setDirectory(folders_[std::size_t(drive)]))
        show_default_failure(failure_message(*failure));
}

void DriveComboBox::follow(const std::filesystem::path& folder)
{
    const std::size_t holding = mount_holding(mount_points_, folder);
    if (holding >= folders_.size())
        return;
    folders_[holding] = folder;
    const QSignalBlocker quiet(this);
    setCurrentIndex(int(holding));
}

}  // namespace porlak
