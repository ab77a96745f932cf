/*
 * Checks where the window puts its controls as its size changes. One test resizes the window
 * through a table of requested sizes and compares the resulting client size and seven control
 * geometries with exact pixel values. The other fixes which widget is the parent of which, on
 * which those geometries depend, and the smallest outer size.
 */
#include "window_fixture.h"

#include "bevel_panel.h"
#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "radio_group.h"
#include "text_memo.h"

#include <QTest>

namespace porlak::testing {
namespace {

using LayoutTest = WindowFixture;

// Expected geometry() values, relative to each control's parent: memo counts from panel2 and the
// last three from panel1. So memo starts at 5, 5 although panel2 itself starts at x 160.
struct Bounds {
    QRect radio_group, panel1, panel2, memo, drive_box, folder_list, file_list;
};

TEST_F(LayoutTest, EveryControlFollowsTheClientSize)
{
    start();
    // The smallest rows hold for the offscreen platform's frame of 2 pixels a side.
    ASSERT_EQ(window_->frameGeometry().size() - window_->size(), QSize(4, 4));
    // Margins stay fixed while sizes stretch: at 737 wide the radio group starts at 737 - 45 = 692
    // and panel2 is 737 - 210 = 527 wide; at 1200 they are 1155 and 990. The file list takes the
    // height left, 460 - 138 = 322. Width and height are raised to the minimum separately, so 300
    // by 500 becomes 346 by 500.
    const struct {
        const char* name;
        QSize requested, client;
        Bounds bounds;
    } cases[] = {
        // clang-format off
        {"start size", {737, 460}, {737, 460},
         {{692, 5, 40, 105}, {0, 0, 160, 460}, {160, 0, 527, 460}, {5, 5, 517, 450},
          {5, 5, 150, 18}, {5, 28, 150, 100}, {5, 133, 150, 322}}},
        {"smallest", {346, 238}, {346, 238},
         {{301, 5, 40, 105}, {0, 0, 160, 238}, {160, 0, 136, 238}, {5, 5, 126, 228},
          {5, 5, 150, 18}, {5, 28, 150, 100}, {5, 133, 150, 100}}},
        {"dragged below the smallest", {200, 100}, {346, 238},
         {{301, 5, 40, 105}, {0, 0, 160, 238}, {160, 0, 136, 238}, {5, 5, 126, 228},
          {5, 5, 150, 18}, {5, 28, 150, 100}, {5, 133, 150, 100}}},
        {"too narrow only", {300, 500}, {346, 500},
         {{301, 5, 40, 105}, {0, 0, 160, 500}, {160, 0, 136, 500}, {5, 5, 126, 490},
          {5, 5, 150, 18}, {5, 28, 150, 100}, {5, 133, 150, 362}}},
        {"wide", {1200, 460}, {1200, 460},
         {{1155, 5, 40, 105}, {0, 0, 160, 460}, {160, 0, 990, 460}, {5, 5, 980, 450},
          {5, 5, 150, 18}, {5, 28, 150, 100}, {5, 133, 150, 322}}},
        {"tall", {737, 900}, {737, 900},
         {{692, 5, 40, 105}, {0, 0, 160, 900}, {160, 0, 527, 900}, {5, 5, 517, 890},
          {5, 5, 150, 18}, {5, 28, 150, 100}, {5, 133, 150, 762}}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_->resize(c.requested);
        // Lets pending events run before the geometry is read.
        QTest::qWait(0);
        // A wrong client size ends the test, as the bounds below hold for that size alone.
        ASSERT_EQ(window_->size(), c.client);
        EXPECT_EQ(window_->RadioGroup->geometry(), c.bounds.radio_group);
        EXPECT_EQ(window_->Panel1->geometry(), c.bounds.panel1);
        EXPECT_EQ(window_->Panel2->geometry(), c.bounds.panel2);
        EXPECT_EQ(window_->Memo_main->geometry(), c.bounds.memo);
        EXPECT_EQ(window_->DriveComboBox->geometry(), c.bounds.drive_box);
        EXPECT_EQ(window_->DirectoryListBox->geometry(), c.bounds.folder_list);
        EXPECT_EQ(window_->FileListBox->geometry(), c.bounds.file_list);
    }
}

TEST_F(LayoutTest, ControlsSitInTheirPanelsAndTheSmallestSizeIsTheMinimum)
{
    start();
    EXPECT_EQ(window_->Memo_main->parentWidget(), window_->Panel2);
    for (QWidget* control :
         {static_cast<QWidget*>(window_->DriveComboBox), static_cast<QWidget*>(window_->DirectoryListBox),
          static_cast<QWidget*>(window_->FileListBox)})
        EXPECT_EQ(control->parentWidget(), window_->Panel1);
    EXPECT_EQ(window_->RadioGroup->parentWidget(), window_.get());
    // The smallest outer size, frame included.
    EXPECT_EQ(window_->minimumSize() + (window_->frameGeometry().size() - window_->size()), QSize(350, 242));
    EXPECT_EQ(window_->Panel1->caption(), "Panel1");
    EXPECT_EQ(window_->Panel2->caption(), "Panel2");
}

}  // namespace
}  // namespace porlak::testing
