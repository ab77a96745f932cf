#include "drive_combo_box.h"

#include "built_in_icons.h"
#include "default_failure_handler.h"
#include "directory_list_box.h"
#include "display_text.h"
#include "drive_combo_box_accessible.h"
#include "gone_drive.h"

#include <QAccessible>
#include <QIcon>

#include <string>
#include <unordered_set>
#include <utility>

namespace porlak {

namespace {

// The desktop's icon theme names the glyphs; a bare window manager's theme has none,
// and the style's stand-ins show every drive as the same disk, so porlak brings its own.
QIcon make_glyph(DriveKind kind)
{
    const bool themed = desktop_icon_theme();
    const auto glyph = [themed](const char* theme_name, const char* own) {
        QIcon own_glyph = built_in_icon(own);
        return themed ? QIcon::fromTheme(QLatin1String(theme_name), own_glyph) : own_glyph;
    };
    switch (kind) {
    case DriveKind::home:
        return glyph("user-home", "home");
    case DriveKind::removable:
        return glyph("drive-removable-media", "removable");
    case DriveKind::optical:
        return glyph("drive-optical", "optical");
    case DriveKind::network:
        return glyph("folder-remote", "network");
    case DriveKind::root:
    case DriveKind::fixed:
        break;
    }
    return glyph("drive-harddisk", "harddisk");
}

// The core names every drive in English; the home folder and the root are named in the
// desktop's language here, the other drives keep the names of their folders.
QString drive_name(const Drive& drive)
{
    switch (drive.kind) {
    case DriveKind::home:
        return DriveComboBox::tr("Home");
    case DriveKind::root:
        return DriveComboBox::tr("File System");
    default:
        return display_text(drive.name);
    }
}

}  // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    static const bool factory_installed = (QAccessible::installFactory(&DriveComboBoxAccessible::create), true);
    Q_UNUSED(factory_installed);
    connect(this, &QComboBox::activated, this, &DriveComboBox::pick);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveComboBox::showPath);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveComboBox::tellDrive);
}

void DriveComboBox::setDirList(DirectoryListBox* dir_list)
{
    dir_list_ = dir_list;
    connect(dir_list, &DirectoryListBox::directoryChanged, this, &DriveComboBox::follow);
}

void DriveComboBox::setDrives(std::vector<Drive> drives, const std::filesystem::path& start_folder)
{
    const QSignalBlocker quiet(this);
    clear();
    drives_.clear();
    folders_.clear();
    for (const Drive& drive : drives)
        insertDrive(count(), drive, drive.folder);
    const int start = holding(start_folder);
    if (start >= 0)
        folders_[std::size_t(start)] = start_folder;
    showDrive(start);
}

void DriveComboBox::updateDrives(std::vector<Drive> drives)
{
    const QSignalBlocker quiet(this);
    const std::string shown =
        currentIndex() >= 0 ? drives_[std::size_t(currentIndex())].folder.native() : std::string();
    std::unordered_set<std::string> kept;
    for (const Drive& drive : drives)
        kept.insert(drive.folder.native());
    for (int row = count() - 1; row >= 0; --row)
        if (!kept.contains(drives_[std::size_t(row)].folder.native()))
            removeDrive(row);
    // What is left is in the new list, mostly in its order; put each drive at its row.
    for (int row = 0; row < int(drives.size()); ++row) {
        const Drive& drive = drives[std::size_t(row)];
        int old_row = row;
        while (old_row < count() && drives_[std::size_t(old_row)].folder.native() != drive.folder.native())
            ++old_row;
        if (old_row == count()) {
            insertDrive(row, drive, drive.folder);
        } else if (old_row != row) {
            const std::filesystem::path folder = folders_[std::size_t(old_row)];
            removeDrive(old_row);
            insertDrive(row, drive, folder);
        } else if (drives_[std::size_t(row)] != drive) {
            drives_[std::size_t(row)] = drive;
            describe(row);
        }
    }
    for (int row = 0; row < count(); ++row)
        if (drives_[std::size_t(row)].folder.native() == shown)
            return showDrive(row);
    showDrive(dir_list_ ? holding(dir_list_->directory()) : -1);
}

void DriveComboBox::followMounts(std::vector<Drive> drives)
{
    // Found before the update, which forgets the drives that went.
    const std::vector<std::filesystem::path> above =
        dir_list_ ? folders_above_gone_drive(drives_, drives, dir_list_->directory())
                  : std::vector<std::filesystem::path>();
    updateDrives(std::move(drives));
    enterFirst(above);
}

void DriveComboBox::enterFirst(const std::vector<std::filesystem::path>& folders)
{
    // A folder above a gone drive may be gone too, or closed to the user: the next one
    // up is tried then, and only the last one's failure is shown.
    Status entered;
    for (const std::filesystem::path& folder : folders)
        if (entered = dir_list_->setDirectory(folder); entered.ok())
            return;
    if (!entered.ok())
        show_default_failure(failure_message(entered.failure()));
}

void DriveComboBox::removeDrive(int row)
{
    removeItem(row);
    drives_.erase(drives_.begin() + row);
    folders_.erase(folders_.begin() + row);
}

void DriveComboBox::insertDrive(int row, const Drive& drive, const std::filesystem::path& folder)
{
    drives_.insert(drives_.begin() + row, drive);
    folders_.insert(folders_.begin() + row, folder);
    insertItem(row, glyph(drive.kind), drive_name(drive));
    setItemData(row, display_path(drive.folder), Qt::ToolTipRole);
}

const QIcon& DriveComboBox::glyph(DriveKind kind)
{
    // Made when first needed: looking one up in the icon theme takes a while.
    QIcon& made = glyphs_[std::size_t(kind)];
    if (made.isNull())
        made = make_glyph(kind);
    return made;
}

void DriveComboBox::describe(int row)
{
    const Drive& drive = drives_[std::size_t(row)];
    setItemText(row, drive_name(drive));
    setItemIcon(row, glyph(drive.kind));
    if (row == currentIndex()) {
        showPath();
        tellDrive();
    }
}

void DriveComboBox::showDrive(int drive)
{
    setCurrentIndex(drive);
    showPath();
    tellDrive();
}

void DriveComboBox::showPath()
{
    const int drive = currentIndex();
    setToolTip(drive >= 0 ? display_path(drives_[std::size_t(drive)].folder) : QString());
}

void DriveComboBox::tellDrive()
{
    const QString shown = currentText();
    if (shown == told_drive_)
        return;
    const QString old = std::exchange(told_drive_, shown);
    if (!QAccessible::isActive())
        return;
    // The new name comes in before the old one goes: a reader speaks an inserted text that
    // is selected, and would call the old one's going "selection deleted".
    if (!shown.isEmpty()) {
        QAccessibleTextInsertEvent inserted(this, 0, shown);
        QAccessible::updateAccessibility(&inserted);
    }
    if (!old.isEmpty()) {
        QAccessibleTextRemoveEvent removed(this, int(shown.size()), old);
        QAccessible::updateAccessibility(&removed);
    }
}

int DriveComboBox::holding(const std::filesystem::path& folder) const
{
    std::vector<std::filesystem::path> points;
    points.reserve(drives_.size());
    for (const Drive& drive : drives_)
        points.push_back(drive.folder);
    const std::size_t found = mount_holding(points, folder);
    return found < points.size() ? int(found) : -1;
}

void DriveComboBox::pick(int drive)
{
    if (drive < 0 || !dir_list_)
        return;
    if (const Status entered = dir_list_->setDirectory(folders_[std::size_t(drive)]); !entered.ok())
        show_default_failure(failure_message(entered.failure()));
}

void DriveComboBox::follow(const std::filesystem::path& folder)
{
    const int drive = holding(folder);
    if (drive < 0)
        return;
    folders_[std::size_t(drive)] = folder;
    const QSignalBlocker quiet(this);
    showDrive(drive);
}

}  // namespace porlak
