#include "window_fixture.h"

#include "file_list_box.h"
#include "find_window.h"
#include "memo_search.h"
#include "message_box_answerer.h"
#include "text_memo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <utility>

namespace porlak::testing {
namespace {

class FindTest : public WindowFixture {
protected:
    void load(const std::string& bytes)
    {
        write_bytes(temp_ / "find.txt", bytes);
        start();
        clickFile("find.txt");
        memo()->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(window_->document().modified());
    }

    TextMemo* memo() const { return window_->Memo_main; }
    FindWindow* finder() const { return window_->findChild<FindWindow*>(); }
    QLineEdit* field(int k) const { return finder()->findChildren<QLineEdit*>().at(k); }
    QString message() const { return finder()->findChildren<QLabel*>().back()->text(); }
    QCheckBox* option(int k) const { return finder()->findChildren<QCheckBox*>().at(k); }

    // The key as a user presses it, to the control with the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget(); })) << "nothing has the focus";
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Alt and the button's letter: the button shows itself pressed for a moment, then clicks.
    void pressButton(Qt::Key letter)
    {
        press(letter, Qt::AltModifier);
        const auto buttons = finder()->findChildren<QPushButton*>();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::none_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDown(); }); }));
    }

    // Ctrl+F or Ctrl+H with the focus on the control, and the find window taking the focus.
    void open(Qt::Key key, QWidget* control = nullptr)
    {
        control = control ? control : memo();
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, key, Qt::ControlModifier);
        ASSERT_TRUE(finder() && finder()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field(0); }));
    }

    // After a box, which gave the focus back to no window here: a window manager gives it
    // to the window the box was over.
    void refocus()
    {
        finder()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field(0); }));
    }

    // Escape in the find window, and the memo taking the focus back.
    void close()
    {
        press(Qt::Key_Escape);
        ASSERT_FALSE(finder()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == memo(); }));
    }

    std::pair<std::size_t, std::size_t> selection() const
    {
        return {std::min(memo()->anchorPosition(), memo()->caretPosition()),
                std::max(memo()->anchorPosition(), memo()->caretPosition())};
    }
    using Range = std::pair<std::size_t, std::size_t>;
};

// Every key moves the memo's selection to a match and never counts as touching the text;
// the window sits over the main window without changing its layout.
TEST_F(FindTest, KeysFindTheNextAndThePreviousMatchAndEscapeGivesTheFocusBack)
{
    load("ab cd ab cd ab\r\nxx");  // "ab" at 0, 6 and 12
    const QRect memo_place = memo()->geometry();
    memo()->select(0, 2);
    // From the file list, so that the Ctrl key, which the memo counts as touching its text,
    // goes elsewhere.
    open(Qt::Key_F, window_->FileListBox);
    EXPECT_TRUE(finder()->windowFlags() & Qt::Tool);
    EXPECT_EQ(finder()->parentWidget(), window_.get());
    EXPECT_EQ(finder()->font(), window_->font());
    EXPECT_EQ(finder()->windowTitle(), "Find");
    EXPECT_EQ(QApplication::focusWidget(), field(0));
    EXPECT_EQ(field(0)->text(), "ab") << "the selection, within one line";
    EXPECT_EQ(field(0)->selectedText(), "ab");
    EXPECT_FALSE(field(1)->isVisible()) << "no replacement field to find";

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Range selection;
        QString message;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, {6, 8}, ""},
        {Qt::Key_Enter, Qt::KeypadModifier, {12, 14}, ""},
        {Qt::Key_Return, Qt::NoModifier, {0, 2}, "Passed the end of the text and went on from the start."},
        {Qt::Key_Return, Qt::ShiftModifier, {12, 14}, "Passed the start of the text and went on from the end."},
        {Qt::Key_Return, Qt::ShiftModifier, {6, 8}, ""},
        {Qt::Key_F3, Qt::NoModifier, {12, 14}, ""},
        {Qt::Key_F3, Qt::ShiftModifier, {6, 8}, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.selection.first);
        press(step.key, step.modifiers);
        EXPECT_EQ(selection(), step.selection);
        EXPECT_EQ(message(), step.message);
    }
    close();
    EXPECT_EQ(QApplication::activeWindow(), window_.get());
    EXPECT_EQ(selection(), Range(6, 8)) << "the match stays selected";

    // F3 and Shift+F3 in the memo search again, without the window.
    press(Qt::Key_F3);
    EXPECT_EQ(selection(), Range(12, 14));
    press(Qt::Key_F3);
    EXPECT_EQ(selection(), Range(0, 2));
    EXPECT_FALSE(window_->document().modified()) << "finding is no edit";
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selection(), Range(12, 14));
    EXPECT_FALSE(finder()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), memo());
    EXPECT_EQ(memo()->geometry(), memo_place);
}

TEST_F(FindTest, NothingFoundIsSaidInTheWindowAndTheCaretStays)
{
    load("ab cd");
    memo()->select(1, 1);
    open(Qt::Key_F);
    field(0)->setText("zz");
    MessageBoxAnswerer answerer;
    press(Qt::Key_Return);
    EXPECT_EQ(message(), "Cannot find “zz”.");
    EXPECT_EQ(selection(), Range(1, 1));
    EXPECT_TRUE(answerer.boxes().empty());
    // F3 in the memo searches for it too.
    close();
    field(0)->setText("cd");
    press(Qt::Key_F3);
    EXPECT_EQ(selection(), Range(1, 1)) << "the last search was zz";
}

TEST_F(FindTest, TheFieldHoldsTheSelectionWithinOneLineElseTheLastSearch)
{
    load("ab cd\r\nef");
    memo()->select(3, 5);
    open(Qt::Key_F);
    EXPECT_EQ(field(0)->text(), "cd");
    press(Qt::Key_Return);
    close();
    memo()->select(1, 7);  // over the line break
    open(Qt::Key_F);
    EXPECT_EQ(field(0)->text(), "cd");
    close();
    memo()->select(2, 2);
    open(Qt::Key_H);
    EXPECT_EQ(field(0)->text(), "cd") << "nothing selected";
}

// Both choices start off and stay as set while the program runs.
TEST_F(FindTest, MatchCaseAndMatchWidthStartOffAndCount)
{
    load("\x82\x60\x82\x61 AB ab");  // ＡＢ AB ab
    open(Qt::Key_F);
    ASSERT_EQ(option(0)->text(), "Match &case");
    ASSERT_EQ(option(1)->text(), "Match &width");
    EXPECT_FALSE(option(0)->isChecked());
    EXPECT_FALSE(option(1)->isChecked());
    memo()->select(0, 0);
    field(0)->setText("ab");
    press(Qt::Key_Return);
    EXPECT_EQ(selection(), Range(0, 2)) << "full-width and capital";
    option(1)->setChecked(true);
    press(Qt::Key_Return);
    EXPECT_EQ(selection(), Range(3, 5)) << "half-width, either case";
    option(0)->setChecked(true);
    press(Qt::Key_Return);
    EXPECT_EQ(selection(), Range(6, 8)) << "half-width, small";
    close();
    open(Qt::Key_H);
    EXPECT_TRUE(option(0)->isChecked());
    EXPECT_TRUE(option(1)->isChecked());
}

TEST_F(FindTest, ReplaceReplacesTheSelectedMatchAndFindsTheNext)
{
    load("ab cd ab");
    memo()->select(0, 2);
    open(Qt::Key_H);
    EXPECT_EQ(finder()->windowTitle(), "Replace");
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field(1)) << "Tab moves between the fields";
    QTest::keyClicks(field(1), "XYZ");
    press(Qt::Key_Return);
    EXPECT_EQ(memoText(), u"XYZ cd ab");
    EXPECT_EQ(selection(), Range(7, 9)) << "the next match";
    EXPECT_TRUE(window_->document().modified()) << "a replace is an edit";
    press(Qt::Key_Return);
    EXPECT_EQ(memoText(), u"XYZ cd XYZ");
    EXPECT_EQ(message(), "Cannot find “ab”.");
    // Each replace is a step of its own to undo.
    close();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memoText(), u"XYZ cd ab");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memoText(), u"ab cd ab");

    // Enter on a selection that is no match only finds.
    memo()->select(2, 4);
    open(Qt::Key_H);
    field(0)->setText("ab");
    press(Qt::Key_Return);
    EXPECT_EQ(memoText(), u"ab cd ab");
    EXPECT_EQ(selection(), Range(6, 8));
}

TEST_F(FindTest, ReplaceAllIsOneStepAndSaysHowMany)
{
    load("ab \x82\x60\x82\x61 ab\r\nAb");  // ab ＡＢ ab / Ab
    open(Qt::Key_H);
    field(0)->setText("ab");
    field(1)->setText("x");
    pressButton(Qt::Key_A);
    EXPECT_EQ(memoText(), u"x x x\nx");
    EXPECT_EQ(message(), "Replaced 4 matches.");
    EXPECT_TRUE(window_->document().modified());
    close();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memoText(), u"ab ＡＢ ab\nAb");
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(memoText(), u"x x x\nx");

    open(Qt::Key_H);
    field(0)->setText("zz");
    pressButton(Qt::Key_A);
    EXPECT_EQ(message(), "Cannot find “zz”.");
    EXPECT_EQ(memoText(), u"x x x\nx");
}

// A replace that would make the file larger than porlak opens is refused like a paste, and
// its result is checked at save time like any text.
TEST_F(FindTest, AReplaceIsRefusedPastTheCapacityAndCheckedAtSaveTime)
{
    load("ab ab");
    memo()->setCapacity(5);  // the text takes all of it
    open(Qt::Key_H);
    field(0)->setText("ab");
    field(1)->setText("abc");
    {
        MessageBoxAnswerer answerer({Answer::Ok});
        pressButton(Qt::Key_A);
        EXPECT_TRUE(is_one_failure_box(answerer.boxes(), {"larger than"}));
    }
    EXPECT_EQ(memoText(), u"ab ab");
    EXPECT_EQ(message(), "Nothing was replaced.");
    memo()->select(0, 2);
    refocus();
    {
        MessageBoxAnswerer answerer({Answer::Ok});
        pressButton(Qt::Key_R);
        EXPECT_TRUE(is_one_failure_box(answerer.boxes(), {"larger than"}));
    }
    EXPECT_EQ(memoText(), u"ab ab");
    EXPECT_EQ(selection(), Range(0, 2));

    memo()->setCapacity(UINT64_MAX);
    refocus();
    field(1)->setText(QString::fromUtf16(u"😀"));
    pressButton(Qt::Key_A);
    EXPECT_EQ(memoText(), u"😀 😀");
    close();
    MessageBoxAnswerer answerer({Answer::Ok});
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(is_one_failure_box(answerer.boxes(), {"find.txt", "on line 1"}));
    EXPECT_EQ(read_bytes(temp_ / "find.txt"), "ab ab");
}

// A search that takes long says so, keeps the event loop turning and stops at Escape,
// whether it began in the window or with F3 in the memo.
TEST_F(FindTest, ALongSearchSaysItIsWorkingAndEscapeStopsIt)
{
    load(std::string(200000, 'x') + "ab");
    memo()->select(5, 5);
    open(Qt::Key_F, window_->FileListBox);
    finder()->search()->setPacing(10000, 0);
    field(0)->setText("ab");
    press(Qt::Key_Return);
    EXPECT_TRUE(finder()->search()->running());
    EXPECT_EQ(message(), "Searching… Escape stops.");
    QApplication::processEvents();
    press(Qt::Key_Escape);
    EXPECT_FALSE(finder()->search()->running());
    EXPECT_EQ(message(), "Search stopped.");
    EXPECT_TRUE(finder()->isVisible()) << "Escape stopped the search and left the window open";
    EXPECT_EQ(selection(), Range(5, 5));

    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finder()->search()->running(); }));
    EXPECT_EQ(selection(), Range(200000, 200002));
    // The match is in view: the caret's rectangle lies in the view, away from the corner
    // where one out of view is reported.
    const QRect caret = memo()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect view = memo()->viewport()->geometry();
    EXPECT_TRUE(view.contains(caret) && caret.topLeft() != view.topLeft());

    close();
    memo()->select(5, 5);
    press(Qt::Key_F3);
    EXPECT_TRUE(finder()->isVisible()) << "the window says it is working";
    EXPECT_EQ(QApplication::focusWidget(), memo()) << "and leaves the focus in the memo";
    press(Qt::Key_Escape);
    EXPECT_FALSE(finder()->search()->running());
    EXPECT_EQ(selection(), Range(5, 5));
    EXPECT_FALSE(window_->document().modified()) << "the memo took no key";
}

using DesktopLanguage = WindowFixture;

// tests/ui/CMakeLists.txt runs these under a Japanese locale too.
TEST_F(DesktopLanguage, TheFindWindowReadsAsTheDesktopDoes)
{
    const bool japanese = QLocale::system().language() == QLocale::Japanese;
    if (!japanese && QLocale::system().language() != QLocale::English && QLocale::system().language() != QLocale::C)
        GTEST_SKIP() << "no expected texts for the desktop language " << QLocale::system().name().toStdString();
    write_bytes(temp_ / "a.txt", "ab");
    start();
    clickFile("a.txt");
    window_->Memo_main->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window_->Memo_main, Qt::Key_H, Qt::ControlModifier);
    auto* finder = window_->findChild<FindWindow*>();
    ASSERT_TRUE(finder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == finder; }));
    QStringList words{finder->windowTitle()};
    for (const QLabel* label : finder->findChildren<QLabel*>())
        words.append(label->text());
    for (const QCheckBox* box : finder->findChildren<QCheckBox*>())
        words.append(box->text());
    for (const QPushButton* button : finder->findChildren<QPushButton*>())
        words.append(button->text());
    finder->findChildren<QLineEdit*>().front()->setText("zz");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    words.append(finder->findChildren<QLabel*>().back()->text());
    // clang-format off
    const struct {
        const char* english;
        const char* japanese;
    } kWords[] = {
        {"Replace", "置換"},
        {"Fi&nd what:", "検索する文字列(&N):"},
        {"Re&place with:", "置換後の文字列(&P):"},
        {"", ""},
        {"Match &case", "大文字と小文字を区別する(&C)"},
        {"Match &width", "全角と半角を区別する(&W)"},
        {"&Find Next", "次を検索(&F)"},
        {"Find Pre&vious", "前を検索(&V)"},
        {"&Replace", "置換(&R)"},
        {"Replace &All", "すべて置換(&A)"},
        {"Cannot find “zz”.", "「zz」が見つかりません。"},
    };
    // clang-format on
    QStringList expected;
    for (const auto& word : kWords)
        expected.append(QString::fromUtf8(japanese ? word.japanese : word.english));
    EXPECT_EQ(words, expected);
}

}  // namespace
}  // namespace porlak::testing
