/*
 * Gives each test a window of its own in a temporary folder, and helpers that act on it as a user
 * would. The constructor and destructor save and restore the process-wide state that tests change,
 * the current folder and XDG_CACHE_HOME, so one test can't affect the next. start() must come
 * before the helpers, which use window_ unchecked.
 */
#include "window_fixture.h"

#include "directory_list_box.h"
#include "file_list_box.h"
#include "text_memo.h"

#include <QTest>

#include <cstdlib>
#include <unistd.h>

namespace porlak::testing {

WindowFixture::WindowFixture() : old_folder_(std::filesystem::current_path())
{
    // Copied before setenv, which may make the pointer invalid. An unset variable leaves
    // old_cache_ empty, and the destructor then unsets it again.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"))
        old_cache_ = cache;
    ::setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
}

WindowFixture::~WindowFixture()
{
    // Destroying the window closes nothing, so no question can hold up the next test.
    window_.reset();
    // Leaves the temporary folder before it is destroyed, which happens after this body.
    std::filesystem::current_path(old_folder_);
    if (old_cache_)
        ::setenv("XDG_CACHE_HOME", old_cache_->c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

void WindowFixture::start()
{
    start(temp_.path());
}

void WindowFixture::start(const std::filesystem::path& folder)
{
    // Must come first, as startBrowsing reads the current folder.
    std::filesystem::current_path(folder);
    window_ = std::make_unique<Treadmain>();
    const Status started = window_->startBrowsing();
    // A failed assertion leaves only this function; the calling test runs on.
    ASSERT_TRUE(started.ok()) << started.failure().reason;
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The window must be active before a control in it can have the focus.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

int WindowFixture::fileRow(const std::string& name) const
{
    const auto names = window_->FileListBox->entryNames();
    for (std::size_t row = 0; row < names.size(); ++row)
        if (names[row] == name)
            return int(row);
    // Not fatal: the caller goes on with -1, which gives an invalid index.
    ADD_FAILURE() << "no file entry " << name;
    return -1;
}

int WindowFixture::folderRow(const std::string& name) const
{
    const auto* list = window_->DirectoryListBox;
    // Whole paths are compared, so another listed folder with the same name, such as a parent,
    // doesn't match.
    const auto wanted = list->directory() / name;
    for (int row = 0; row < list->count(); ++row)
        if (list->entryPath(row) == wanted)
            return row;
    ADD_FAILURE() << "no folder entry " << name;
    return -1;
}

void WindowFixture::clickFile(const std::string& name, Qt::KeyboardModifiers modifiers)
{
    auto* list = window_->FileListBox;
    const QRect bounds = list->visualRect(list->model()->index(fileRow(name), 0));
    // Row rectangles are in viewport coordinates, and the viewport is what receives the mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, bounds.center());
}

void WindowFixture::doubleClickFolder(const std::string& name)
{
    auto* list = window_->DirectoryListBox;
    const QRect bounds = list->visualRect(list->model()->index(folderRow(name), 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, bounds.center());
}

void WindowFixture::clickMemo()
{
    QTest::mouseClick(window_->Memo_main->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
}

// Inserts in front of the existing text: X into alpha gives Xalpha. The click alone already marks
// the text, even when the given text is empty.
void WindowFixture::typeIntoMemo(const QString& text)
{
    clickMemo();
    QTest::keyClick(window_->Memo_main, Qt::Key_Home, Qt::ControlModifier);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(window_->Memo_main, char(c.unicode()));
        else  // keys beyond ASCII come from the keyboard layout as text
            QTest::sendKeyEvent(QTest::Click, window_->Memo_main, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

std::u16string WindowFixture::memoText() const
{
    return window_->Memo_main->memoText();
}

}  // namespace porlak::testing
