#pragma once

#include "browse/mount_table.h"
#include "qstring_print.h"
#include "readmainF.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace porlak::testing {

// Drives of the kind the box lists for mounts, at the folders, named as the box names them.
inline std::vector<Drive> drives_at(const std::vector<std::filesystem::path>& folders)
{
    std::vector<Drive> drives;
    for (const auto& folder : folders)
        drives.push_back(Drive{folder, folder == "/" ? "File System" : folder.filename().native(),
                               folder == "/" ? DriveKind::root : DriveKind::fixed});
    return drives;
}

// A shown main window whose browser started in a fresh temporary folder, the way
// the program starts in its current folder.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture();
    ~WindowFixture() override;

    // Starts the window in the folder (the temporary folder when none is given).
    void start();
    void start(const std::filesystem::path& folder);

    int fileRow(const std::string& name) const;
    int folderRow(const std::string& name) const;
    void clickFile(const std::string& name, Qt::KeyboardModifiers modifiers = {});
    void doubleClickFolder(const std::string& name);
    void clickMemo();
    void typeIntoMemo(const QString& text);
    std::u16string memoText() const;

    TempFolder temp_;
    std::unique_ptr<Treadmain> window_;

private:
    std::filesystem::path old_folder_;
    // The window's recovery copies go here, not in the user's cache.
    TempFolder cache_;
    std::optional<std::string> old_cache_;
};

}  // namespace porlak::testing
