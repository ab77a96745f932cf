#include "window_fixture.h"

#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "memo.h"
#include "radio_group.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

namespace porlak::testing {
namespace {

using FocusTest = WindowFixture;

QImage look(QWidget* widget)
{
    QApplication::processEvents();
    return widget->grab().toImage();
}

// A control with the focus looks different from the same control without it, however the
// focus came: at start, by a click, or with nothing picked in it yet.
TEST_F(FocusTest, EveryBrowserControlShowsItsFocus)
{
    write_bytes(temp_ / "a.txt", "a");
    write_bytes(temp_ / "b.txt", "b");
    std::filesystem::create_directory(temp_ / "sub");
    start();
    ASSERT_EQ(QApplication::focusWidget(), window_->DriveComboBox);
    const QImage drive_box_at_start = look(window_->DriveComboBox);

    const struct {
        const char* name;
        QWidget* control;
        bool outlined;  // a list's frame takes the highlight colour
    } controls[] = {
        {"drive box", window_->DriveComboBox, false},
        {"folder list", window_->DirectoryListBox, true},
        {"file list with nothing picked", window_->FileListBox, true},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        c.control->setFocus(Qt::MouseFocusReason);
        QImage focused = look(c.control);
        window_->Memo_main->setFocus(Qt::MouseFocusReason);
        QImage unfocused = look(c.control);
        EXPECT_TRUE(focused != unfocused) << "looks the same without the focus";
        if (c.outlined) {
            const QColor highlight = c.control->palette().color(QPalette::Highlight);
            QPoint left_edge(0, focused.height() / 2);
            EXPECT_EQ(focused.pixelColor(left_edge), highlight);
            EXPECT_NE(unfocused.pixelColor(left_edge), highlight);
        }
    }
    window_->DriveComboBox->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(look(window_->DriveComboBox) == drive_box_at_start) << "at start it shows the same mark";

    // With an entry picked the mark is on it.
    clickFile("b.txt");
    QImage picked_focused = look(window_->FileListBox);
    window_->Memo_main->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(look(window_->FileListBox) != picked_focused) << "an entry picked";
}

// Tab and Shift+Tab enter the selector at its checked item and leave it from there; the
// arrow keys move within it.
TEST_F(FocusTest, TabAndShiftTabEnterTheSelectorAtItsCheckedItem)
{
    start();
    RadioGroup* selector = window_->RadioGroup;
    auto tab = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    tab(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), selector->item(0)) << "Shift+Tab right after start";
    tab(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window_->DriveComboBox) << "Tab leaves the group";

    selector->setItemIndex(2);
    window_->Memo_main->setFocus(Qt::MouseFocusReason);
    tab(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), selector->item(2)) << "Tab from the memo";
    tab(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), selector->item(1));
    EXPECT_EQ(selector->ItemIndex(), 1);
    tab(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), window_->Memo_main) << "Shift+Tab leaves the group";
    tab(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), selector->item(1)) << "and Tab comes back to the new item";

    QTest::mouseClick(selector->item(3), Qt::LeftButton, {}, QPoint(6, selector->item(3)->height() / 2));
    EXPECT_EQ(QApplication::focusWidget(), selector->item(3)) << "a click still focuses the item";
}

}  // namespace
}  // namespace porlak::testing
