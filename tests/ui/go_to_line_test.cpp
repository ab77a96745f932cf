#include "window_fixture.h"

#include "file_list_box.h"
#include "go_to_line_dialog.h"
#include "text_memo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace porlak::testing {
namespace {

constexpr std::size_t kLines = 1000;

class GoToLineTest : public WindowFixture {
protected:
    void SetUp() override
    {
        std::string text;
        for (std::size_t line = 1; line <= kLines; ++line)
            text += "line " + std::to_string(line) + (line < kLines ? "\r\n" : "");
        write_bytes(temp_ / "lines.txt", text);
        start();
        clickFile("lines.txt");
        ASSERT_EQ(window_->Memo_main->lineCount(), kLines);
    }

    // Where each line starts in the memo's text, read from the text itself.
    std::vector<std::size_t> lineStarts() const
    {
        const std::u16string text = memoText();
        std::vector<std::size_t> starts{0};
        for (std::size_t pos = 0; pos < text.size(); ++pos)
            if (text[pos] == u'\n')
                starts.push_back(pos + 1);
        return starts;
    }

    // Ctrl+G pressed with the focus on the control; the window it opens, or null.
    GoToLineDialog* openFrom(QWidget* control)
    {
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, Qt::Key_G, Qt::ControlModifier);
        auto* dialog = window_->findChild<GoToLineDialog*>();
        // qWaitForWindowActive answers before the application hears of the new window.
        if (dialog && !QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
            ADD_FAILURE() << "the window did not take the focus";
        return dialog;
    }

    // The caret's rectangle lies in the memo's view: one out of view is reported at the
    // view's corner, where no caret in view sits (the text has a margin).
    bool caretInView() const
    {
        const TextMemo* memo = window_->Memo_main;
        const QRect caret = memo->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QRect view = memo->viewport()->geometry();
        return view.contains(caret) && caret.topLeft() != view.topLeft();
    }
};

TEST_F(GoToLineTest, ShowsTheCaretsLineAndHowManyThereAre)
{
    window_->Memo_main->select(lineStarts()[2] + 3, lineStarts()[2] + 3);
    GoToLineDialog* dialog = openFrom(window_->Memo_main);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Go To Line");
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text(), "3");
    EXPECT_EQ(field->selectedText(), "3") << "typing replaces it";
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), "Line number (1–1000):");
    QStringList buttons;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        buttons.append(button->text());
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Go To"}));
    EXPECT_TRUE(dialog->isModal());
    QTest::keyClick(field, Qt::Key_Escape);
}

// Keys typed into the field, then Enter or Escape, opened from the file list so that no
// key reaches the memo: where the caret goes and that the text stays untouched.
TEST_F(GoToLineTest, EnterGoesToTheLineEscapeStays)
{
    const struct {
        const char* name;
        const char* typed;
        Qt::Key last_key;
        std::size_t line;  // from 0
        bool closes;
    } cases[] = {
        {"a line in the middle", "500", Qt::Key_Return, 499, true},
        {"the keypad's Enter", "20", Qt::Key_Enter, 19, true},
        {"the first line", "1", Qt::Key_Return, 0, true},
        {"the last line", "1000", Qt::Key_Return, 999, true},
        {"past the end: the last line", "1001", Qt::Key_Return, 999, true},
        {"far past the end: the last line", "123456789012345678901234567890", Qt::Key_Return, 999, true},
        {"Escape changes nothing", "500", Qt::Key_Escape, 2, true},
        {"an empty field takes no Enter", "\b", Qt::Key_Return, 2, false},
        {"0 is not taken: the caret's line stays in the field", "0", Qt::Key_Return, 2, true},
        {"letters are not taken", "x", Qt::Key_Return, 2, true},
    };
    const std::vector<std::size_t> starts = lineStarts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_->Memo_main->select(starts[2] + 3, starts[2] + 1);  // a selection in line 3
        ASSERT_FALSE(window_->document().modified());
        QPointer<GoToLineDialog> dialog = openFrom(window_->FileListBox);
        ASSERT_TRUE(dialog);
        auto* field = dialog->findChild<QLineEdit*>();
        for (const char* key = c.typed; *key; ++key) {
            if (*key == '\b')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClick(field, *key);
        }
        QTest::keyClick(field, c.last_key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialog.isNull(), c.closes);
        if (dialog)
            QTest::keyClick(field, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(dialog.isNull());
        // The offscreen platform has no window manager to give the window the focus back.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window_.get(); }));

        const TextMemo* memo = window_->Memo_main;
        if (c.last_key == Qt::Key_Escape || !c.closes) {
            EXPECT_EQ(memo->caretPosition(), starts[2] + 1);
            EXPECT_EQ(memo->anchorPosition(), starts[2] + 3);
            EXPECT_EQ(QApplication::focusWidget(), window_->FileListBox) << "the focus goes back";
        } else {
            EXPECT_EQ(memo->caretPosition(), starts[c.line]);
            EXPECT_EQ(memo->anchorPosition(), starts[c.line]) << "nothing selected";
            EXPECT_EQ(QApplication::focusWidget(), memo);
            EXPECT_TRUE(caretInView());
        }
        EXPECT_FALSE(window_->document().modified()) << "moving the caret is no edit";
        EXPECT_EQ(window_->document().current_file(), temp_ / "lines.txt");
    }
}

// Wrapped rows of lines never shown are guessed until the view reaches them: a line far
// down still comes into view, at its start, however the guesses stood.
TEST_F(GoToLineTest, TheLineComesIntoViewWhenLinesWrap)
{
    std::u16string text;
    for (std::size_t line = 1; line <= kLines; ++line) {
        for (const char digit : std::to_string(line))
            text += char16_t(digit);
        text += std::u16string(line % 7 * 60, u'x') + u'\n';
    }
    window_->Memo_main->setMemoText(text);
    window_->Memo_main->setScrollBars(ssVertical);
    ASSERT_TRUE(window_->Memo_main->rowCount(6) == 1 && window_->Memo_main->rowCount(5) > 1) << "lines don't wrap";
    const std::vector<std::size_t> starts = lineStarts();
    for (const char* typed : {"700", "1001", "1", "350", "999"}) {
        SCOPED_TRACE(typed);
        GoToLineDialog* dialog = openFrom(window_->FileListBox);
        ASSERT_TRUE(dialog);
        auto* field = dialog->findChild<QLineEdit*>();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        const std::size_t line = std::min<std::size_t>(std::stoul(typed), starts.size()) - 1;
        EXPECT_EQ(window_->Memo_main->caretPosition(), starts[line]);
        EXPECT_TRUE(caretInView());
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window_.get(); }));
    }
}

}  // namespace
}  // namespace porlak::testing
