#pragma once

#include "readmainF.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>

#include <ostream>

#include <filesystem>
#include <memory>
#include <string>

// Lets failed expectations show texts readably.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace porlak::testing {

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
};

}  // namespace porlak::testing
