#include "window_fixture.h"

#include "directory_list_box.h"
#include "display_text.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "radio_group.h"
#include "text_memo.h"

#include <QAccessible>
#include <QRadioButton>

namespace porlak::testing {
namespace {

using AccessibilityTest = WindowFixture;

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// What a screen reader hears of each control: its role, name and description; the texts
// on screen stay as they were.
TEST_F(AccessibilityTest, EveryControlHasANameAndSaysWhatItIsFor)
{
    start();
    const struct {
        QObject* control;
        QAccessible::Role role;
        const char* name;
        const char* description;
    } cases[] = {
        {window_->DriveComboBox, QAccessible::ComboBox, "Drive", "The drive whose folders are listed"},
        {window_->DirectoryListBox, QAccessible::List, "Folders",
         "The way from the root down to the current folder, then its subfolders; Enter opens one"},
        {window_->FileListBox, QAccessible::List, "Files",
         "The text files in the current folder; the selected one is in the memo"},
        {window_->Memo_main, QAccessible::EditableText, "Memo", "The selected file's text"},
        {window_->RadioGroup, QAccessible::Grouping, "Scroll bars", "Chooses the memo's scroll bars"},
        {window_->RadioGroup->item(0), QAccessible::RadioButton, "1", "Both scroll bars"},
        {window_->RadioGroup->item(1), QAccessible::RadioButton, "2", "Horizontal scroll bar"},
        {window_->RadioGroup->item(2), QAccessible::RadioButton, "3", "No scroll bars, lines wrap"},
        {window_->RadioGroup->item(3), QAccessible::RadioButton, "4", "Vertical scroll bar, lines wrap"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* control = accessible(c.control);
        ASSERT_TRUE(control) << c.name;
        EXPECT_EQ(control->role(), c.role) << c.name;
        // On Linux a combo box is named by the label it is the buddy of; its own name is
        // its current item.
        QString name = control->text(QAccessible::Name);
        if (c.role == QAccessible::ComboBox) {
            EXPECT_EQ(name, control->text(QAccessible::Value));
            auto labels = control->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            name = labels[0].first->text(QAccessible::Name);
        }
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(control->text(QAccessible::Description), c.description);
    }
    EXPECT_EQ(window_->RadioGroup->item(0)->text(), "1");
    EXPECT_TRUE(window_->RadioGroup->title().isEmpty());
}

// The drive box's text is the drive it shows, which a screen reader reads as its value
// when it finds no selected entry in the popup.
TEST_F(AccessibilityTest, TheDriveBoxReadsAsTheDriveItShows)
{
    start();
    DriveComboBox* box = window_->DriveComboBox;
    ASSERT_GE(box->count(), 2);
    QAccessibleInterface* drive = accessible(box);
    QAccessibleTextInterface* text = drive->textInterface();
    ASSERT_TRUE(text);
    for (int row : {0, box->count() - 1}) {
        box->setCurrentIndex(row);
        EXPECT_EQ(text->text(0, -1), box->itemText(row));
        EXPECT_EQ(text->characterCount(), box->itemText(row).size());
        EXPECT_EQ(drive->text(QAccessible::Name), box->itemText(row));
        int start, end;
        text->selection(0, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(0, int(box->itemText(row).size())));
    }
    EXPECT_TRUE(drive->state().expandable);
    EXPECT_FALSE(drive->state().expanded);
}

// The folder list's entries are bare names, indented; each one's description is the
// whole path, so its nesting can be heard.
TEST_F(AccessibilityTest, FolderEntriesTellTheirWholePath)
{
    std::filesystem::create_directories(temp_ / "deep" / "er");
    std::filesystem::create_directory(temp_ / "deep" / "side");
    start(temp_ / "deep");
    QAccessibleInterface* list = accessible(window_->DirectoryListBox);
    ASSERT_EQ(list->childCount(), window_->DirectoryListBox->count());
    std::vector<std::filesystem::path> ancestors;
    for (std::filesystem::path p = (temp_ / "deep").lexically_normal();; p = p.parent_path()) {
        ancestors.insert(ancestors.begin(), p);
        if (p == p.root_path())
            break;
    }
    const int subfolders = 2;
    ASSERT_EQ(list->childCount(), int(ancestors.size()) + subfolders);
    for (int row = 0; row < list->childCount(); ++row) {
        QAccessibleInterface* entry = list->child(row);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        std::filesystem::path path = row < int(ancestors.size())
                                         ? ancestors[std::size_t(row)]
                                         : temp_ / "deep" / (row == int(ancestors.size()) ? "er" : "side");
        EXPECT_EQ(entry->text(QAccessible::Description), display_path(path.lexically_normal())) << row;
    }
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "/");
    EXPECT_EQ(list->child(int(ancestors.size()))->text(QAccessible::Name), "er");
}

// A picked file reads as it looks: the mark of 0x80 alone, ≒ of 0x8790 alone.
TEST_F(AccessibilityTest, ThePickedFileReadsAsItLooks)
{
    write_bytes(temp_ / "marks.txt", "A\x80"
                                     "B\x87\x90\r\n");
    start();
    clickFile("marks.txt");
    QAccessibleTextInterface* text = accessible(window_->Memo_main)->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(0, text->characterCount()), "A\uFFFDB\u2252\n");
}

}  // namespace
}  // namespace porlak::testing
