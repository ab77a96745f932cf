#include "window_fixture.h"

#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "message_box_answerer.h"
#include "radio_group.h"
#include "text_memo.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

namespace porlak::testing {
namespace {

class SaveKeyTest : public WindowFixture {
protected:
    void SetUp() override
    {
        write_bytes(temp_ / "a.txt", "alpha\r\n");
        write_bytes(temp_ / "b.txt", "beta");
        start();
    }

    // Ctrl+S as a user presses it with the focus on the control: Ctrl goes down first.
    static void pressSaveKey(QWidget* control)
    {
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier);
    }
};

// Whichever control has the focus, the key writes the memo's text at once, and then the
// text counts as untouched, even after Ctrl went down in the memo: the next switch asks nothing.
TEST_F(SaveKeyTest, SavesFromEveryControlAndLeavesTheTextUntouched)
{
    const struct {
        const char* name;
        QWidget* control;
    } controls[] = {
        {"memo", window_->Memo_main},
        {"drive box", window_->DriveComboBox},
        {"folder list", window_->DirectoryListBox},
        {"file list", window_->FileListBox},
        {"selector", window_->RadioGroup->item(0)},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        write_bytes(temp_ / "a.txt", "alpha\r\n");
        clickFile("a.txt");
        typeIntoMemo("X");
        ASSERT_TRUE(window_->document().modified());
        {
            MessageBoxAnswerer answerer;
            pressSaveKey(c.control);
            EXPECT_TRUE(answerer.boxes().empty()) << "the key asked or failed";
        }
        EXPECT_EQ(read_bytes(temp_ / "a.txt"), "Xalpha\r\n");
        EXPECT_FALSE(window_->document().modified());
        EXPECT_EQ(memoText(), u"Xalpha\n");

        MessageBoxAnswerer answerer;
        clickFile("b.txt");
        EXPECT_TRUE(answerer.boxes().empty()) << "the switch after the key asked";
        EXPECT_EQ(memoText(), u"beta");
    }
}

// A save the key can't make is shown as a failed save at the question is, and changes nothing.
TEST_F(SaveKeyTest, AFailedSaveIsShownAndKeepsTheTextTouched)
{
    const struct {
        const char* name;
        bool file_loaded;
        QString typed;
        std::initializer_list<QString> message;
    } cases[] = {
        {"the start text has no file", false, "W", {"No file to save to"}},
        {"Shift-JIS has no é", true, "é", {"a.txt", "could not be saved", "on line 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        start();
        if (c.file_loaded)
            clickFile("a.txt");
        typeIntoMemo(c.typed);
        const std::u16string text = memoText();
        {
            MessageBoxAnswerer answerer;
            pressSaveKey(window_->Memo_main);
            EXPECT_TRUE(is_one_failure_box(answerer.boxes(), c.message));
        }
        EXPECT_EQ(read_bytes(temp_ / "a.txt"), "alpha\r\n");
        EXPECT_EQ(memoText(), text);
        EXPECT_TRUE(window_->document().modified());

        MessageBoxAnswerer answerer({Answer::Cancel});
        clickFile("b.txt");
        EXPECT_EQ(answerer.boxes().size(), 1u) << "the next switch asks again";
    }
}

}  // namespace
}  // namespace porlak::testing
