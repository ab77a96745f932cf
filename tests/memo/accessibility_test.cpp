#include "memo_fixture.h"

#include "codec/cp932.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>

namespace {

std::u16string decoded(const std::string& bytes)
{
    return porlak::cp932::decode(bytes);
}

std::string encoded(const std::u16string& text)
{
    auto result = porlak::cp932::encode(text);
    return result.ok() ? result.value() : std::string("(refused)");
}

// What the memo told assistive technology, one line an event.
QStringList told;

void record(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        told << QString("removed %1 %2").arg(e->changePosition()).arg(e->textRemoved().size());
        break;
    }
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        told << QString("inserted %1 ").arg(e->changePosition()) + e->textInserted();
        break;
    }
    case QAccessible::TextCaretMoved:
        told << QString("caret %1").arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
        break;
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        told << QString("selection %1 %2").arg(e->selectionStart()).arg(e->selectionEnd());
        break;
    }
    default:
        break;
    }
}

// A memo whose events go to `told`, as they would to a screen reader.
class ToldMemoTest : public MemoTest {
protected:
    void SetUp() override
    {
        MemoTest::SetUp();
        told.clear();
        previous_ = QAccessible::installUpdateHandler(record);
    }
    void TearDown() override { QAccessible::installUpdateHandler(previous_); }

    QAccessibleTextInterface* text() const
    {
        return QAccessible::queryAccessibleInterface(memo.get())->textInterface();
    }

private:
    QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace

TEST_F(MemoTest, ScreenReadersReadAndSetTextCaretAndSelection)
{
    memo->setMemoText(u"first line\nsecond \u65E5\uFFFD\uFE00 end");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo.get());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().multiLine);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_TRUE(text);

    EXPECT_EQ(text->characterCount(), 24);
    EXPECT_EQ(text->text(6, 10), "line");
    int start, end;
    EXPECT_EQ(text->textAtOffset(13, QAccessible::LineBoundary, &start, &end), "second \u65E5\uFFFD end");
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 24);
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), "first line\n");
    EXPECT_EQ(text->textAtOffset(7, QAccessible::WordBoundary, &start, &end), "line");
    EXPECT_EQ(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end).left(6), "second");
    EXPECT_EQ(text->textAtOffset(19, QAccessible::CharBoundary, &start, &end), "\uFFFD");
    EXPECT_EQ(end, 20);
    EXPECT_EQ(text->textAtOffset(21, QAccessible::WordBoundary, &start, &end), "end");
    EXPECT_EQ(start, 21);

    text->setSelection(0, 6, 10);
    EXPECT_EQ(state(), "first [line|\nsecond \u65E5\uFFFD\uFE00 end");
    EXPECT_EQ(text->selectionCount(), 1);
    text->setCursorPosition(3);
    EXPECT_EQ(text->cursorPosition(), 3);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_FALSE(text->characterRect(0).isEmpty());
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(2).center()), 2);
}

// Marks and duplicate codes read as they look, offsets count what is shown, and what the
// memo does with its own keys reads back in the same offsets.
TEST_F(MemoTest, ScreenReadersGetTheTextAsItLooks)
{
    // A, the mark of 0x80, B; then ≒ (0x8790), 纊 (0xED40), Ⅰ (0xFA4A), ￢ (0xFA54).
    memo->setMemoText(decoded("A\x80"
                              "B\r\n\x87\x90\xED\x40\xFA\x4A\xFA\x54 end"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo.get());
    QAccessibleTextInterface* text = accessible->textInterface();
    const QString shown = "A\uFFFDB\n\u2252\u7E8A\u2160\uFFE2 end";
    EXPECT_EQ(text->characterCount(), shown.size());
    EXPECT_EQ(text->text(0, text->characterCount()), shown);
    EXPECT_EQ(accessible->text(QAccessible::Value), shown);
    int start, end;
    EXPECT_EQ(text->textAtOffset(1, QAccessible::CharBoundary, &start, &end), "\uFFFD");
    EXPECT_EQ(text->textAtOffset(5, QAccessible::CharBoundary, &start, &end), "\u7E8A");
    EXPECT_EQ(start, 5);
    EXPECT_EQ(text->textAtOffset(6, QAccessible::LineBoundary, &start, &end), "\u2252\u7E8A\u2160\uFFE2 end");
    EXPECT_EQ(start, 4);
    EXPECT_EQ(text->textBeforeOffset(6, QAccessible::LineBoundary, &start, &end), "A\uFFFDB\n");
    EXPECT_EQ(text->textBeforeOffset(6, QAccessible::CharBoundary, &start, &end), "\u7E8A");

    keys("End");
    EXPECT_EQ(text->cursorPosition(), 3);
    keys("Down Home S-Right S-Right");
    EXPECT_EQ(text->cursorPosition(), 6);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(4, 6));
    QRect mark = text->characterRect(1);
    EXPECT_GT(mark.width(), 1);
    EXPECT_EQ(text->offsetAtPoint(mark.center()), 1);
}

// A caret set from outside (as Braille routing keys do) lands between whole characters
// at every offset, so what is typed there saves as the bytes around it.
TEST_F(MemoTest, CaretSetFromOutsideNeverSplitsACarrier)
{
    const std::string pieces[] = {"A", "\x80", "B", "\x87\x90", "\xED\x40", "\xFA\x54", "\xFF", "\x82\xA0"};
    std::string bytes;
    for (const std::string& piece : pieces)
        bytes += piece;
    for (std::size_t offset = 0; offset <= std::size(pieces); ++offset) {
        memo->setMemoText(decoded(bytes));
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo.get())->textInterface();
        text->setCursorPosition(int(offset));
        EXPECT_EQ(text->cursorPosition(), int(offset));
        type("k");
        std::string expected;
        for (std::size_t i = 0; i < std::size(pieces); ++i)
            expected += (i == offset ? "k" : "") + pieces[i];
        if (offset == std::size(pieces))
            expected += "k";
        EXPECT_EQ(encoded(memo->memoText()), expected) << "offset " << offset;
    }

    // A selection and the editable text's edits take whole characters too.
    memo->setMemoText(decoded(bytes));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo.get());
    accessible->textInterface()->setSelection(0, 1, 2);
    EXPECT_EQ(accessible->textInterface()->text(1, 2), "\uFFFD");
    keys("C-x");
    EXPECT_EQ(encoded(memo->memoText()), "AB\x87\x90\xED\x40\xFA\x54\xFF\x82\xA0");
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    editable->deleteText(2, 3);
    editable->insertText(3, "x");
    editable->replaceText(5, 6, "y");
    EXPECT_EQ(encoded(memo->memoText()), "AB\xED\x40x\xFA\x54y\x82\xA0");
    EXPECT_EQ(accessible->textInterface()->text(0, 7), "AB\u7E8Ax\uFFE2y\u3042");
}

TEST_F(MemoTest, ScreenReaderEditsAreUserEdits)
{
    memo->setMemoText(u"abc");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    auto* editable = QAccessible::queryAccessibleInterface(memo.get())->editableTextInterface();
    ASSERT_TRUE(editable);
    editable->insertText(1, "XY");
    editable->deleteText(0, 1);
    editable->replaceText(2, 3, "\r\n");
    EXPECT_EQ(memo->memoText(), u"XY\nc");
    EXPECT_EQ(edited.count(), 3);
}

// Loading a file replaces the whole text as a text widget tells it: the old text goes,
// the new one comes, the caret is at the start; all in shown characters.
TEST_F(ToldMemoTest, LoadingTellsTheOldTextGoneTheNewOneInAndTheCaret)
{
    memo->setMemoText(u"old text");
    keys("End");
    told.clear();
    memo->setMemoText(decoded("A\x80"
                              "B\x87\x90"));
    EXPECT_EQ(told, (QStringList{"removed 0 8", "inserted 0 A\uFFFDB\u2252", "caret 0"}));
    EXPECT_EQ(text()->characterCount(), 4);

    // Edits, undo and redo are told in the same characters.
    told.clear();
    keys("End 'k' BS C-z");
    EXPECT_EQ(told,
              (QStringList{"caret 4", "inserted 4 k", "caret 5", "removed 4 1", "caret 4", "inserted 4 k", "caret 5"}));
    told.clear();
    keys("C-Home S-Right S-Right Del");
    EXPECT_EQ(told, (QStringList{"caret 0", "selection 0 1", "caret 1", "selection 0 2", "caret 2", "removed 0 2",
                                 "caret 0"}));

    told.clear();
    memo->setMemoText(u"");
    EXPECT_EQ(told, (QStringList{"removed 0 3", "caret 0"}));
}

// However big the text, no answer or event is more than one bus message takes: a whole
// text is read in pieces of a million characters, and a load or an edit is told by its
// start, so the reader asks for the rest.
TEST_F(ToldMemoTest, AHugeTextIsReadInPiecesAndToldByItsStart)
{
    constexpr int kPiece = 1 << 20;
    std::u16string huge(2'500'000, u'x');
    huge[kPiece - 1] = u'\uFFFD';
    huge.insert(kPiece, u"\U000E0170");  // the mark of 0x80 across the first piece's end
    huge[2'000'002] = u'\n';             // after the mark's selector, at offset 2'000'000
    memo->setMemoText(u"");
    told.clear();
    memo->setMemoText(huge);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], "inserted 0 " + QString(4096, u'x'));
    EXPECT_EQ(told[1], "caret 0");
    ASSERT_EQ(text()->characterCount(), 2'500'000);

    QString joined;
    for (int from = 0; from < text()->characterCount();) {
        QString piece = text()->text(from, text()->characterCount());
        ASSERT_FALSE(piece.isEmpty());
        EXPECT_LE(piece.size(), kPiece);
        joined += piece;
        from += int(piece.size());
    }
    EXPECT_EQ(joined.size(), 2'500'000);
    EXPECT_EQ(joined[kPiece - 1], QChar(0xFFFD));
    EXPECT_EQ(joined[kPiece], QChar('x'));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(memo.get())->text(QAccessible::Value).size(), kPiece);

    // A unit longer than a piece is the piece that holds the offset.
    const struct {
        QAccessible::TextBoundaryType boundary;
        int offset, start, end;
    } units[] = {
        {QAccessible::ParagraphBoundary, 5, 0, kPiece},
        {QAccessible::ParagraphBoundary, 1'500'000, kPiece, 2'000'001},
        {QAccessible::ParagraphBoundary, 2'100'000, 2'000'001, 2'500'000},
        {QAccessible::NoBoundary, 2'400'000, 2 * kPiece, 2'500'000},
    };
    for (const auto& u : units) {
        int start, end;
        QString unit = text()->textAtOffset(u.offset, u.boundary, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(u.start, u.end)) << u.boundary << " at " << u.offset;
        EXPECT_EQ(unit.size(), end - start);
    }
    int start, end;
    text()->textAfterOffset(5, QAccessible::ParagraphBoundary, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(kPiece, 2'000'001));

    told.clear();
    keys("C-a Del");
    EXPECT_TRUE(told.contains("removed 0 4096")) << told.join(" / ").left(200).toStdString();
}

// Control characters read as their pictures, one for one, so that none ends a string on
// the bus or goes unheard; tab and the line break stay.
TEST_F(ToldMemoTest, ControlCharactersReadAsTheirPictures)
{
    memo->setMemoText(u"");
    told.clear();
    memo->setMemoText(std::u16string(u"x\0y\x1Bz\tw\r\x7F\n\x01", 11));
    const QString shown = "x\u2400y\u241Bz\tw\u240D\u2421\n\u2401";
    EXPECT_EQ(told[0], "inserted 0 " + shown);
    EXPECT_EQ(text()->characterCount(), 11);
    EXPECT_EQ(text()->text(0, 11), shown);
    int start, end;
    EXPECT_EQ(text()->textAtOffset(1, QAccessible::CharBoundary, &start, &end), "\u2400");
    EXPECT_EQ(text()->textAtOffset(4, QAccessible::LineBoundary, &start, &end), shown.left(10));
    told.clear();
    keys("End BS");
    EXPECT_EQ(told, (QStringList{"caret 9", "removed 8 1", "caret 8"}));
    type("a");
    EXPECT_EQ(text()->text(0, 9), "x\u2400y\u241Bz\tw\u240Da");
}

// With wrapping a line is a screen row, as Up and Down go, and a paragraph the line.
TEST_F(MemoTest, WrappedLinesReadAsRowsAndParagraphs)
{
    memo->setScrollBars(ssVertical);
    QString paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += QString("word%1 ").arg(i);
    memo->setMemoText(u16(paragraph.trimmed() + "\nnext"));
    ASSERT_GT(memo->rowCount(0), 2);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo.get())->textInterface();
    QString rows;
    for (std::int64_t row = 0; row < memo->rowCount(0); ++row) {
        int start, end;
        QString line = text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
        EXPECT_EQ(start, text->cursorPosition()) << row;
        EXPECT_EQ(line, text->text(start, end));
        rows += line;
        keys("Down");
    }
    EXPECT_EQ(rows, paragraph.trimmed() + "\n");
    int start, end;
    EXPECT_EQ(text->textAtOffset(3, QAccessible::ParagraphBoundary, &start, &end), paragraph.trimmed() + "\n");
    EXPECT_EQ(text->textAtOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end), "next");

    memo->setScrollBars(ssBoth);
    EXPECT_EQ(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), paragraph.trimmed() + "\n");
}

// The word at the caret is the one Ctrl+Right and Ctrl+Left go over: one kind of
// character a word.
TEST_F(MemoTest, WordsAreTheMemosWords)
{
    memo->setMemoText(u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3092 abc\uFF11\uFF12\n");
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo.get())->textInterface();
    const QStringList words = {"\u65E5\u672C\u8A9E", "\u306E", "\u30C6\u30AD\u30B9\u30C8", "\u3092", "abc",
                               "\uFF11\uFF12",       "\n"};
    QStringList heard;
    for (int i = 0; i < int(words.size()); ++i) {
        int start, end;
        heard << text->textAtOffset(text->cursorPosition(), QAccessible::WordBoundary, &start, &end);
        EXPECT_EQ(start, text->cursorPosition()) << i;
        keys("C-Right");
    }
    EXPECT_EQ(heard, words);
    int start, end;
    EXPECT_EQ(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), words[0]);
    EXPECT_EQ(text->textAfterOffset(1, QAccessible::WordBoundary, &start, &end), words[1]);
    EXPECT_EQ(text->textBeforeOffset(5, QAccessible::WordBoundary, &start, &end), words[1]);
    EXPECT_EQ(text->textAtOffset(14, QAccessible::WordBoundary, &start, &end), words[5]);
    EXPECT_EQ(text->textAtOffset(15, QAccessible::WordBoundary, &start, &end), "\n");
}
