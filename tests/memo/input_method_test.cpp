/*
 * Drives the memo with hand-made input method events and checks what follows in its text, picture,
 * query answers, rows, scrolling and undo steps. A composition is shown in its row but stays out
 * of `memoText()` until a commit types it, and most tests lean on that split. Pictures and
 * rectangles are judged against the same text typed in, so no expected pixels are stored. Tables
 * hold the cases for drawing, queries, replacement and undo, each run by one parameterized test.
 * Within a test the order counts, since each event acts on the composition, caret and text the
 * last one left.
 */
#include "memo_fixture.h"

#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextCharFormat>

#include <climits>
#include <functional>
#include <vector>

namespace {

// Puts the cursor at the end of the composed text, as when a reading is being typed. A call with
// an empty `preedit` and a `commit` ends the composition and types the commit in one event; with a
// `preedit` alone nothing is committed.
void compose(TextMemo& memo, const QString& preedit, const QString& commit = {})
{
    QList<QInputMethodEvent::Attribute> attributes;
    attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()});
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QApplication::sendEvent(&memo, &event);
}

}  // namespace

TEST_F(MemoTest, PreeditShowsWithoutChangingTextAndCommitTypes)
{
    memo->setMemoText(u"ab");
    keys("Right");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    // Taken before anything is composed, so that any later difference in the picture comes from
    // the composition, the text itself being unchanged.
    QImage before = memo->viewport()->grab().toImage();

    compose(*memo, QString::fromUtf16(u"\u306B\u307B"));
    QApplication::processEvents();
    EXPECT_EQ(memo->memoText(), u"ab");
    EXPECT_EQ(edited.count(), 0);
    EXPECT_NE(memo->viewport()->grab().toImage(), before) << "the composed text is drawn";

    compose(*memo, QString(), QString::fromUtf16(u"\u65E5\u672C"));
    EXPECT_EQ(state(), QString::fromUtf16(u"a\u65E5\u672C|b"));
    EXPECT_EQ(edited.count(), 1);

    // A single undo removes both committed characters and puts the caret back between a and b.
    keys("C-z");
    EXPECT_EQ(state(), "a|b");
}

TEST_F(MemoTest, CommitReplacesTheSelection)
{
    memo->setMemoText(u"abcd");
    keys("Right S-Right S-Right");
    // The selected `bc` goes as soon as composing starts, not at the commit. The text is already
    // `ad` while the composed character is only shown, and the commit then lands at the caret
    // between a and d.
    compose(*memo, QString::fromUtf16(u"\u304B"));
    EXPECT_EQ(memo->memoText(), u"ad") << "composing over a selection takes it away";
    compose(*memo, QString(), QString::fromUtf16(u"\u8A9E"));
    EXPECT_EQ(state(), QString::fromUtf16(u"a\u8A9E|d"));
}

// The text being composed in the middle of a line pushes the rest of the line aside: the
// row looks like the text with the composition typed in, but for its underline.
TEST_F(MemoTest, PreeditPushesTheRestOfTheLineAside)
{
    const int line_height = QFontMetrics(memo->font()).height();
    // The row starts 4 pixels down, so a copy of `line_height - 2` rows from the top stops 6
    // pixels above the row's bottom. That leaves out the composition's underline, the one
    // difference the test allows.
    auto top_of_row = [&](QImage image) { return image.copy(0, 0, image.width(), line_height - 2); };

    memo->setMemoText(u"\u3042\u3044\u3046");
    keys("Right");
    compose(*memo, QString::fromUtf16(u"\u306B\u307B"));
    // The caret would stand after the composition in the first picture and at the start of the
    // text in the second. Giving up the focus before either is taken keeps it out of the
    // comparison; the composition has to stay drawn without the focus.
    memo->clearFocus();
    QApplication::processEvents();
    QImage composing = memo->viewport()->grab().toImage();

    memo->setMemoText(u"\u3042\u306B\u307B\u3044\u3046");
    QApplication::processEvents();
    QImage typed = memo->viewport()->grab().toImage();
    EXPECT_EQ(top_of_row(composing), top_of_row(typed));
}

namespace {

using Attribute = QInputMethodEvent::Attribute;

QTextCharFormat underline(QTextCharFormat::UnderlineStyle style)
{
    QTextCharFormat format;
    format.setUnderlineStyle(style);
    return format;
}

QTextCharFormat clause(QColor background, QColor foreground)
{
    QTextCharFormat format;
    format.setBackground(background);
    format.setForeground(foreground);
    return format;
}

Attribute textFormat(int start, int length, const QTextCharFormat& format)
{
    return {QInputMethodEvent::TextFormat, start, length, format};
}

// The attribute's length says whether the cursor is drawn: 1 shows it, 0 hides it while still
// giving a position.
Attribute cursorAt(int start, bool shown = true)
{
    return {QInputMethodEvent::Cursor, start, shown ? 1 : 0, QVariant()};
}

// Sends one event with exactly the attributes given. `replace_from` counts from the caret,
// negative before it. The commit string is set even when empty if `replace_length` is positive,
// because that is how an input method deletes: an empty commit with -1 and 1 removes the character
// before the caret.
void send(TextMemo& memo, const QString& preedit, QList<Attribute> attributes, const QString& commit = {},
          int replace_from = 0, int replace_length = 0)
{
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isEmpty() || replace_length > 0)
        event.setCommitString(commit, replace_from, replace_length);
    QApplication::sendEvent(&memo, &event);
}

// A plain, saturated colour that the test can look for by exact pixel value.
const QColor kClause(255, 0, 0);
const QString kReading = QString::fromUtf16(u"\u306B\u307B\u3093\u3054\u3092");  // にほんごを

// Ranges are half-open and count characters of `kReading`; equal ends mean none. In the first case
// 2, 5 and 0, 2 say that characters 2 to 4 have the clause colour and characters 0 and 1 a line
// below.
struct DrawCase {
    const char* name;
    QList<Attribute> formats;
    int highlighted_from, highlighted_to;  // characters of the composition behind the clause colour
    int underlined_from, underlined_to;    // characters with a line below them
};

void PrintTo(const DrawCase& c, std::ostream* out)
{
    *out << c.name;
}

// A composition without formats is underlined whole, but once there is a format only the
// characters it covers are marked: the dashed case formats 3 and 4 and expects 0 to 2 to stay
// plain. Asking for `NoUnderline` therefore differs from sending no format.
const DrawCase kDrawCases[] = {
    // clang-format off
    {"active clause highlighted, the rest underlined",
     {textFormat(0, 2, underline(QTextCharFormat::SingleUnderline)), textFormat(2, 3, clause(kClause, Qt::white))},
     2, 5, 0, 2},
    {"one underline for the whole", {textFormat(0, 5, underline(QTextCharFormat::SingleUnderline))}, 0, 0, 0, 5},
    {"a wavy underline", {textFormat(0, 5, underline(QTextCharFormat::WaveUnderline))}, 0, 0, 0, 5},
    {"a dashed underline on the second clause", {textFormat(3, 2, underline(QTextCharFormat::DashUnderline))}, 0, 0,
     3, 5},
    {"formats that ask for no underline", {textFormat(0, 5, underline(QTextCharFormat::NoUnderline))}, 0, 0, 0, 0},
    {"no formats at all: underlined whole", {}, 0, 0, 0, 5},
    // clang-format on
};

class DrawTable : public MemoTest, public testing::WithParamInterface<DrawCase> {
protected:
    void SetUp() override
    {
        MemoTest::SetUp();
        line_height = QFontMetrics(memo->font()).height();
    }
    // Only the first row, from the viewport's top through the 4 pixel margin and one line height.
    // Pending events are handled first so that the picture shows the latest state.
    QImage picture()
    {
        QApplication::processEvents();
        return memo->viewport()->grab().toImage().copy(0, 0, memo->viewport()->width(), 4 + line_height);
    }
    // Where a character of the composition is, typed after "ab".
    int left(int index) const { return 4 + QFontMetrics(memo->font()).horizontalAdvance("ab" + kReading.left(index)); }
    // Counts the pixels of a half-open rectangle for which `hit` holds; an empty or reversed range
    // gives 0.
    static int count(int from_x, int to_x, int from_y, int to_y, const std::function<bool(int, int)>& hit)
    {
        int n = 0;
        for (int y = from_y; y < to_y; ++y)
            for (int x = from_x; x < to_x; ++x)
                n += hit(x, y);
        return n;
    }
    int line_height = 0;
};

}  // namespace

// What the input method's formats make of the composition: the picture against the same
// text typed in, character by character.
TEST_P(DrawTable, DrawsTheFormatsTheInputMethodSends)
{
    const DrawCase& c = GetParam();
    memo->setMemoText(u"abcd");
    keys("Right Right");
    QList<Attribute> attributes = c.formats;
    // The cursor is hidden because its pixels would count as a difference from the typed picture.
    // This also means that the case without formats still sends one attribute, just not a text
    // format.
    attributes.append(cursorAt(0, false));
    send(*memo, kReading, attributes);
    QImage composing = picture();
    EXPECT_EQ(memo->memoText(), u"abcd");

    // Committing the same reading gives the reference picture: the characters stand where they
    // were composed, now without underline or clause colour.
    send(*memo, QString(), {}, kReading);
    QImage typed = picture();
    ASSERT_EQ(composing.size(), typed.size());

    const int bottom = 4 + line_height;
    // The lowest quarter of the row, at least 3 pixels, is where an underline is looked for. With
    // a line height of 16 the row ends at 20 and the band is 16 to 19.
    const int band = bottom - std::max(3, line_height / 4);
    for (int i = 0; i < kReading.size(); ++i) {
        SCOPED_TRACE(testing::Message() << c.name << ", character " << i);
        // One pixel is left out on each side, so that a neighbour's background or the typed
        // picture's caret, which stands at the end of the reading, doesn't count for this
        // character.
        int from = left(i) + 1, to = left(i + 1) - 1;
        int clause_pixels =
            count(from, to, 4, bottom, [&](int x, int y) { return QColor(composing.pixel(x, y)) == kClause; });
        bool highlighted = i >= c.highlighted_from && i < c.highlighted_to;
        // A quarter of the cell is enough, since the white glyph covers part of the background.
        // For a span 14 wide and 16 high that is more than 56 of 224 pixels.
        EXPECT_EQ(clause_pixels > (to - from) * line_height / 4, highlighted) << clause_pixels << " clause pixels";
        // Background and text colour both differ from the typed picture here, so comparing pixels
        // would say nothing about an underline.
        if (highlighted)
            continue;
        int changed_below =
            count(from, to, band, bottom, [&](int x, int y) { return composing.pixel(x, y) != typed.pixel(x, y); });
        bool underlined = i >= c.underlined_from && i < c.underlined_to;
        EXPECT_EQ(changed_below > 0, underlined) << changed_below << " pixels differ below the characters";
        int changed_above =
            count(from, to, 4, band, [&](int x, int y) { return composing.pixel(x, y) != typed.pixel(x, y); });
        EXPECT_EQ(changed_above, 0) << "the characters themselves look typed";
    }
}

INSTANTIATE_TEST_SUITE_P(Memo, DrawTable, testing::ValuesIn(kDrawCases));

TEST_F(MemoTest, UnderlineStylesLookDifferent)
{
    memo->setMemoText(u"ab");
    auto look = [&](QTextCharFormat::UnderlineStyle style) {
        send(*memo, kReading, {textFormat(0, 5, underline(style)), cursorAt(0, false)});
        QApplication::processEvents();
        return memo->viewport()->grab().toImage();
    };
    QImage single = look(QTextCharFormat::SingleUnderline);
    EXPECT_NE(look(QTextCharFormat::WaveUnderline), single);
    EXPECT_NE(look(QTextCharFormat::DashUnderline), single);
    // Drawing the first style again must give the first picture again. Without this check the
    // differences above could come from repeated sending rather than from the style.
    EXPECT_EQ(look(QTextCharFormat::SingleUnderline), single);
}

// The cursor attribute places the composition's cursor, or hides it.
TEST_F(MemoTest, DrawsTheCompositionCursorWhereTheInputMethodPutsIt)
{
    memo->setMemoText(u"ab");
    keys("End");
    QFontMetrics metrics(memo->font());
    auto look = [&](QList<Attribute> attributes) {
        send(*memo, kReading, attributes);
        QApplication::processEvents();
        return memo->viewport()->grab().toImage();
    };
    for (int at : {0, 2, 5}) {
        SCOPED_TRACE(at);
        // The two pictures differ only in whether the cursor is drawn, so the columns where they
        // differ are the cursor's own. The start values `INT_MAX` and -1 let `max_x` stay negative
        // if nothing differs, which the assertion below catches.
        QImage shown = look({cursorAt(at)});
        QImage hidden = look({cursorAt(at, false)});
        int expected_x = 4 + metrics.horizontalAdvance("ab" + kReading.left(at));
        int min_x = INT_MAX, max_x = -1;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != hidden.pixel(x, y)) {
                    min_x = std::min(min_x, x);
                    max_x = std::max(max_x, x);
                }
        ASSERT_GE(max_x, 0) << "a shown cursor is drawn";
        EXPECT_GE(min_x, expected_x - 1);
        EXPECT_LE(max_x, expected_x + 1);
        // The query answers in the memo's coordinates, while the picture and `expected_x` are in
        // the viewport's, hence the shift by the viewport's position.
        QRect rect = memo->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(-memo->viewport()->pos());
        EXPECT_NEAR(rect.x(), expected_x, 1) << "the input method is told the same place";
    }
}

namespace {

// `anchor` and `caret` are positions in the memo's text, selectors included. `cursor` and
// `anchor_offset` are positions in `surrounding`, which holds only the caret's line and no codec
// selectors.
struct QueryCase {
    const char* name;
    std::u16string text;
    std::size_t anchor, caret;
    std::u16string surrounding;
    int cursor, anchor_offset;
    std::u16string selection, before, after;
};

std::u16string repeated(std::u16string_view piece, int times)
{
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

void PrintTo(const QueryCase& c, std::ostream* out)
{
    *out << c.name;
}

// In the first case the line starts at 6, so caret 9 and anchor 8 become 3 and 2. In the second,
// caret 7 becomes 4, as three units of selectors drop out. Long lines give up to 512 units on each
// side of the caret. In the last case that cut would fall at 1200 - 512 = 688, inside the
// three-unit character at 687, so it moves on to 690 and leaves 510 units, or 170 characters.
const QueryCase kQueryCases[] = {
    // clang-format off
    {"the caret's line", u"first\nsecond line\nthird", 8, 9, u"second line", 3, 2, u"c", u"sec", u"ond line"},
    {"the codec's selectors are left out", u"a\u7E8A\U000E01EF\uFFFD\uFE00b\nx", 1, 7, u"a\u7E8A\uFFFDb", 4, 1,
     u"\u7E8A\uFFFDb", u"a\u7E8A\uFFFDb", u""},
    {"an anchor on an earlier line is the line's start", u"first\nsecond", 2, 9, u"second", 3, 0, u"rst\nsec",
     u"sec", u"ond"},
    {"an anchor on a later line is the line's end", u"first\nsecond", 9, 2, u"first", 2, 5, u"rst\nsec", u"fi",
     u"rst"},
    {"a long line is cut around the caret", std::u16string(2000, u'a'), 1000, 1000, std::u16string(1024, u'a'), 512,
     512, u"", std::u16string(512, u'a'), std::u16string(512, u'a')},
    {"the cut never splits a character from its selector", repeated(u"\u7E8A\U000E01EF", 400), 1200, 1200,
     repeated(u"\u7E8A", 170), 170, 170, u"", repeated(u"\u7E8A", 170), u""},
    // clang-format on
};

class QueryTable : public MemoTest, public testing::WithParamInterface<QueryCase> {};

}  // namespace

TEST_P(QueryTable, AnswersWhatATextWidgetAnswers)
{
    const QueryCase& c = GetParam();
    SCOPED_TRACE(c.name);
    memo->setMemoText(c.text);
    memo->select(c.anchor, c.caret);
    auto text = [&](Qt::InputMethodQuery query) { return u16(memo->inputMethodQuery(query).toString()); };
    EXPECT_EQ(text(Qt::ImSurroundingText), c.surrounding);
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImCursorPosition).toInt(), c.cursor);
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImAnchorPosition).toInt(), c.anchor_offset);
    EXPECT_EQ(text(Qt::ImCurrentSelection), c.selection);
    EXPECT_EQ(text(Qt::ImTextBeforeCursor), c.before);
    EXPECT_EQ(text(Qt::ImTextAfterCursor), c.after);
    // Unlike the cursor position above, this is the caret in the whole text with selectors
    // counted: 7, not 4, in the second case.
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImAbsolutePosition).toLongLong(), qlonglong(c.caret));
}

INSTANTIATE_TEST_SUITE_P(Memo, QueryTable, testing::ValuesIn(kQueryCases));

TEST_F(MemoTest, AnswersHintsFontAndRectangles)
{
    memo->setMemoText(u"abcd\nefgh");
    EXPECT_TRUE(memo->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(memo->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhMultiLine);
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImFont).value<QFont>(), memo->font());
    EXPECT_FALSE(memo->inputMethodQuery(Qt::ImMaximumTextLength).isValid()) << "no limit";

    auto rect = [&](Qt::InputMethodQuery query) { return memo->inputMethodQuery(query).toRect(); };
    // The rectangles of two bare carets, before f at 6 and before b at 1, serve as the reference
    // for the selection between them, which must report each end by its own query.
    memo->select(6, 6);
    QRect at_f = rect(Qt::ImCursorRectangle);
    memo->select(1, 1);
    QRect at_b = rect(Qt::ImCursorRectangle);
    memo->select(1, 6);
    EXPECT_EQ(rect(Qt::ImCursorRectangle), at_f);
    EXPECT_EQ(rect(Qt::ImAnchorRectangle), at_b);
    EXPECT_GT(at_f.top(), at_b.top());
    EXPECT_EQ(at_b.height(), QFontMetrics(memo->font()).height());

    // While composing, the caret is the composition's cursor: where the same text typed
    // in would have the caret.
    memo->setMemoText(u"abcd");
    // The composition starts at 2 and its cursor is at 3, so the matching caret in the typed text
    // is 2 + 3 = 5. The commit leaves the caret after the whole reading, which is why it is moved
    // before comparing.
    memo->select(2, 2);
    send(*memo, kReading, {cursorAt(3)});
    QRect composing = rect(Qt::ImCursorRectangle);
    send(*memo, QString(), {}, kReading);
    memo->select(5, 5);
    EXPECT_EQ(composing, rect(Qt::ImCursorRectangle));
}

namespace {

struct ReplaceCase {
    const char* name;
    std::u16string text;
    std::size_t caret;
    int from, length;  // in the input method's offsets, from the caret
    std::u16string commit;
    std::u16string expected;  // "|" the caret
};

void PrintTo(const ReplaceCase& c, std::ostream* out)
{
    *out << c.name;
}

// One step of the input method can be several units of text. In the second case -1 from caret 4
// takes units 1 to 3, the character and its two-unit selector. In the reconversion -4 with length
// 3 replaces the first three of four characters, and the caret ends after the new text, before the
// one left over.
const ReplaceCase kReplaceCases[] = {
    // clang-format off
    {"the character before the caret", u"ab\u732B", 3, -1, 1, u"", u"ab|"},
    {"a duplicate code goes with its selector", u"a\u7E8A\U000E01EF", 4, -1, 1, u"", u"a|"},
    {"a mark goes with its selector", u"a\uFFFD\uFE00b", 3, -1, 1, u"", u"a|b"},
    {"offsets count what the input method sees", u"\u7E8A\U000E01EF\u732B", 4, -2, 2, u"\u306D\u3053",
     u"\u306D\u3053|"},
    {"half a surrogate pair takes the whole", u"x\U00020BB7", 3, -1, 1, u"", u"x|"},
    {"a reading reconverted", u"\u304D\u3087\u3046\u306F", 4, -4, 3, u"\u4ECA\u65E5", u"\u4ECA\u65E5|\u306F"},
    {"after the caret", u"ab\u732Bcd", 2, 0, 1, u"\u72AC", u"ab\u72AC|cd"},
    // clang-format on
};

class ReplaceTable : public MemoTest, public testing::WithParamInterface<ReplaceCase> {};

}  // namespace

// Input methods delete and replace text around the caret (reconversion); they never split
// a character from what belongs to it.
TEST_P(ReplaceTable, ReplacesWholeCharactersAroundTheCaret)
{
    const ReplaceCase& c = GetParam();
    memo->setMemoText(c.text);
    memo->select(c.caret, c.caret);
    send(*memo, QString(), {}, q(c.commit), c.from, c.length);
    EXPECT_EQ(u16(state()), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Memo, ReplaceTable, testing::ValuesIn(kReplaceCases));

// The composition is part of its row: it wraps with it (item "3") and the view scrolls
// to keep its cursor in sight, sideways (item "1") or down.
TEST_F(MemoTest, CompositionWrapsWithItsRowAndTheViewFollowsItsCursor)
{
    const QString reading = QString(40, QChar(0x3042));
    // In the memo's coordinates, like the cursor rectangle, so the two can be compared as they
    // are.
    const QRect view = memo->viewport()->geometry();
    auto cursor = [&] { return memo->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };

    memo->setScrollBars(ssNone);
    memo->setMemoText(u"ab");
    keys("End");
    send(*memo, reading, {cursorAt(int(reading.size()))});
    EXPECT_GT(memo->rowCount(0), 1) << "wrapped";
    EXPECT_TRUE(view.contains(cursor())) << "the cursor stays inside the memo";
    EXPECT_GT(cursor().top(), view.top() + QFontMetrics(memo->font()).height()) << "on a later row";
    // Kept from the composing state: if the typed text took another number of rows, lines would
    // jump at the moment of the commit.
    std::int64_t composed_rows = memo->rowCount(0);
    send(*memo, QString(), {}, reading);
    EXPECT_EQ(memo->rowCount(0), composed_rows) << "typed, it takes the rows it took";

    // With both scroll bars rows don't wrap, so the same reading stays on one row and the view has
    // to move sideways instead.
    memo->setScrollBars(ssBoth);
    memo->setMemoText(u"ab");
    keys("End");
    send(*memo, reading, {cursorAt(int(reading.size()))});
    EXPECT_EQ(memo->rowCount(0), 1);
    EXPECT_GT(memo->horizontalScrollBar()->value(), 0) << "scrolled sideways";
    EXPECT_TRUE(view.contains(cursor()));
    send(*memo, reading, {cursorAt(0)});
    EXPECT_TRUE(view.contains(cursor())) << "and back for a cursor at the start";

    memo->setScrollBars(ssVertical);
    std::u16string lines;
    for (int i = 0; i < 30; ++i)
        lines += u"line\n";
    // The composition from the previous part is still open here; setting a text drops it.
    memo->setMemoText(lines);
    keys("C-End");
    // Read after C-End has already scrolled to the last line, so that any further scrolling is due
    // to the rows the composition adds.
    int top_before = memo->verticalScrollBar()->value();
    send(*memo, reading + reading, {cursorAt(int(reading.size()) * 2)});
    EXPECT_GT(memo->verticalScrollBar()->value(), top_before) << "scrolled down to the cursor";
    EXPECT_TRUE(view.contains(cursor()));
}

// The input method hears of every change of the caret, the scroll position or the
// composition, so its windows follow.
TEST_F(MemoTest, TellsTheInputMethodOfEveryMove)
{
    std::u16string lines;
    for (int i = 0; i < 100; ++i)
        lines += u"line\n";
    memo->setMemoText(lines);
    QInputMethod* input_method = QGuiApplication::inputMethod();
    QSignalSpy moved(input_method, &QInputMethod::cursorRectangleChanged);
    // The steps build on each other. The cursor step changes only the cursor of the composition
    // that the step before opened, and the commit ends it. Scrolling needs the hundred lines, so
    // the new text that removes them comes last.
    const struct {
        const char* name;
        std::function<void()> action;
    } steps[] = {
        // clang-format off
        {"a key", [&] { keys("Down"); }},
        {"a click", [&] { QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, {30, 30}); }},
        {"typing", [&] { keys("'x'"); }},
        {"composing", [&] { send(*memo, kReading, {cursorAt(2)}); }},
        {"the composition's cursor", [&] { send(*memo, kReading, {cursorAt(4)}); }},
        {"a commit", [&] { send(*memo, QString(), {}, kReading); }},
        {"scrolling", [&] { memo->verticalScrollBar()->setValue(40); }},
        {"a new size", [&] { memo->resize(300, 180); QApplication::processEvents(); }},
        {"a new text", [&] { memo->setMemoText(u"other"); }},
        // clang-format on
    };
    for (const auto& step : steps) {
        int before = int(moved.count());
        step.action();
        // A step may signal more than once, so the count only has to grow.
        EXPECT_GT(moved.count(), before) << step.name;
        EXPECT_EQ(input_method->cursorRectangle().toRect(), memo->inputMethodQuery(Qt::ImCursorRectangle).toRect())
            << step.name;
    }
}

namespace {

// What a user does: typing keys, a conversion (a reading composed, then committed as
// converted), or a commit with nothing composed before it (a full stop, say).
struct UndoAction {
    enum { Type, Convert, Commit } kind;
    const char16_t* text;
};

// `undone` must end with the empty text, because the test's redo loop skips that entry as the
// state it starts from.
struct UndoCase {
    const char* name;
    std::vector<UndoAction> actions;
    std::vector<std::u16string> undone;  // the text after each undo, the last one empty
};

void PrintTo(const UndoCase& c, std::ostream* out)
{
    *out << c.name;
}

using A = UndoAction;
// Consecutive typed keys make one step, while each commit is one by itself. Typing, converting and
// typing again thus takes three undos: the last keys go first, then the conversion, then the first
// keys.
const UndoCase kUndoCases[] = {
    // clang-format off
    {"three conversions", {{A::Convert, u"今日は"}, {A::Convert, u"良い"}, {A::Convert, u"天気"}},
     {u"今日は良い", u"今日は", u""}},
    {"typed keys group", {{A::Type, u"abc"}}, {u""}},
    {"a conversion after typing", {{A::Type, u"ab"}, {A::Convert, u"日本"}}, {u"ab", u""}},
    {"typing after a conversion", {{A::Convert, u"日本"}, {A::Type, u"ab"}}, {u"日本", u""}},
    {"typing on both sides", {{A::Type, u"ab"}, {A::Convert, u"日本"}, {A::Type, u"cd"}},
     {u"ab日本", u"ab", u""}},
    {"a commit with nothing composed", {{A::Convert, u"日本"}, {A::Commit, u"。"}, {A::Commit, u"「"}},
     {u"日本。", u"日本", u""}},
    // clang-format on
};

class UndoTable : public MemoTest, public testing::WithParamInterface<UndoCase> {};

}  // namespace

// Each text the input method commits is a step to undo of its own: it never joins the typing
// or the conversion before it, and typing after it never joins it. Redo brings the steps back.
TEST_P(UndoTable, UndoTakesBackOneConversionAtATime)
{
    const UndoCase& c = GetParam();
    memo->setMemoText(u"");
    for (const UndoAction& action : c.actions) {
        const QString text = QString::fromUtf16(action.text);
        if (action.kind == A::Type) {
            type(text);
            continue;
        }
        // Only a conversion shows a reading first. A bare commit goes straight to the call below,
        // so both ways of committing are tested as undo steps.
        if (action.kind == A::Convert)
            compose(*memo, QString::fromUtf16(u"\u3088\u307F"));  // よみ
        compose(*memo, QString(), text);
    }
    const std::u16string written = memo->memoText();
    for (const std::u16string& expected : c.undone) {
        keys("C-z");
        EXPECT_EQ(memo->memoText(), expected) << c.name;
    }
    // One undo more than there are steps must change nothing, and must not disturb the redo that
    // follows.
    keys("C-z");
    EXPECT_EQ(memo->memoText(), u"") << c.name << ": nothing more to undo";
    // Walks back through the expected texts, leaving out the empty one that is already there. With
    // `ab日本`, `ab` and the empty text, it expects `ab`, then `ab日本`; the last redo, after the
    // loop, restores the full text. With a single step the loop doesn't run at all.
    for (auto it = c.undone.rbegin() + 1; it != c.undone.rend(); ++it) {
        keys("C-y");
        EXPECT_EQ(memo->memoText(), *it) << c.name << ": redone";
    }
    keys("C-y");
    EXPECT_EQ(state(), q(written) + "|") << c.name << ": all redone";
}

INSTANTIATE_TEST_SUITE_P(Memo, UndoTable, testing::ValuesIn(kUndoCases));

// The memo's own commit types what is composed as the input method sent it (a line break
// the row shows as a space included), once, as a step of its own.
TEST_F(MemoTest, CompositionCommittedByTheMemo)
{
    memo->setMemoText(u"ab");
    keys("Right 'x'");
    // Created after the x is typed, so the counts below include only what the memo commits.
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    memo->commitComposition();
    EXPECT_EQ(state(), "ax|b") << "nothing composed, nothing to commit";

    compose(*memo, QString::fromUtf16(u"\u306B\n\u307B"));
    memo->commitComposition();
    EXPECT_EQ(state(), QString::fromUtf16(u"ax\u306B\n\u307B|b"));
    EXPECT_EQ(edited.count(), 1);
    memo->commitComposition();
    EXPECT_EQ(edited.count(), 1) << "committed once";
    keys("C-z");
    EXPECT_EQ(state(), "ax|b") << "its own step, apart from the typed x";
}

// A composition is told, so the window counts it as touching the memo, but it is no edit; a
// new text drops it without a word.
TEST_F(MemoTest, CompositionIsToldButIsNoEdit)
{
    memo->setMemoText(u"ab");
    QSignalSpy composed(memo.get(), &TextMemo::compositionChanged);
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    compose(*memo, QString::fromUtf16(u"\u306B"));
    compose(*memo, QString::fromUtf16(u"\u306B\u307B"));
    EXPECT_EQ(composed.count(), 2);
    EXPECT_EQ(edited.count(), 0);
    memo->setMemoText(u"new");
    // The composition went with the old text, so this commit has nothing to replace and is typed
    // at the start, where the new text left the caret. Setting the text isn't a user edit either:
    // the one edit counted is this commit.
    compose(*memo, QString(), QString::fromUtf16(u"\u3002"));
    EXPECT_EQ(composed.count(), 2) << "neither a new text nor a bare commit composes";
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(state(), QString::fromUtf16(u"\u3002|new"));
}
