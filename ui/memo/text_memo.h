#pragma once

#include "key_table.h"
#include "line_cache.h"
#include "line_segments.h"
#include "memo_model.h"
#include "memo_text.h"
#include "scroll_style.h"
#include "shown_text_index.h"
#include "text_tree.h"
#include "undo_stack.h"
#include "wrapped_line.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QPoint>
#include <QTextLayout>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAccessibleEvent;
class QMimeData;
class QMouseEvent;

namespace porlak::memo {
class AdvanceTable;
}

namespace porlak {

// The memo: a multi-line plain-text editor that stays quick on very large texts and very
// long lines. The text is held once (porlak::memo::TextTree) and only what is on screen
// is shaped, with Qt's text layout; wrapped heights of lines never shown are guessed until
// the view reaches them.
//
// A character followed by variation selectors, and a surrogate pair, are one unit for the
// caret, selection and deletion, so the codec's marks for odd bytes and duplicate codes
// stay whole; so is a half-width kana with its voiced mark (ｶﾞ), of which Backspace takes
// the mark alone.
//
// Text an input method is composing is shown at the caret as part of the caret's line: it
// wraps with the line and the view follows its cursor, but it is no part of the text until
// it is committed.
class TextMemo : public QAbstractScrollArea, private porlak::memo::TextObserver, private porlak::memo::RowNavigator {
    Q_OBJECT

public:
    explicit TextMemo(QWidget* parent = nullptr);
    // Made with its own font, so only that one is measured: measuring the parent's first
    // loads its Japanese font, about a millisecond at start-up, for nothing.
    explicit TextMemo(const QFont& font, QWidget* parent = nullptr);
    ~TextMemo() override;

    // Replaces the whole text; not a user edit. Caret, selection, scroll position and
    // undo history start afresh.
    void setMemoText(std::u16string text);
    // The whole text, U+000A between lines.
    std::u16string memoText() const;

    // Shown bars are always on, hidden ones always off; lines wrap at the right edge when
    // no horizontal bar is shown. Text, caret, selection, undo history and the top line in
    // view stay; the style the memo already has changes nothing.
    void setScrollBars(TScrollStyle style);
    TScrollStyle scrollBars() const { return style_; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The most bytes the text may take in its file after an edit by the user, as a load
    // counts them; none by default. An edit that would take it past that and make it
    // larger changes nothing and raises editRefused(). Undo and redo only bring back texts
    // the memo held before.
    void setCapacity(std::uint64_t capacity) { capacity_ = capacity; }

    // The caret and the other end of the selection, in UTF-16 units from the start.
    std::size_t caretPosition() const { return model_.caret(); }
    std::size_t anchorPosition() const { return model_.anchor(); }
    void select(std::size_t anchor, std::size_t caret);
    // Types in what an input method is composing, which is no part of the text until it is
    // committed, as the input method commits it: at the caret, an undo step of its own.
    // Nothing while nothing is composed.
    void commitComposition();
    // Lines count from 0: the line the caret is in, and how many lines the text has.
    std::size_t caretLine() const { return buffer_.lineOf(model_.caret()); }
    std::size_t lineCount() const { return buffer_.lineCount(); }
    // The caret at the start of the line (of the last line for any past it), nothing
    // selected, in view; a caret move, no edit.
    void goToLine(std::size_t line);
    // How many screen rows the line takes: 1 without wrapping.
    std::int64_t rowCount(std::size_t line);

    // The text, to search; a copy shares its pieces and stays as it is while the memo edits.
    const porlak::memo::TextTree& text() const { return buffer_; }
    // Grows with every change of the text, setMemoText's too, so a copy can tell it is stale.
    std::uint64_t revision() const { return revision_; }
    // An edit by the user made from outside the memo (find's replace), one step to undo:
    // [from, to) gives way to `text`, then anchor..caret is selected and in view. False,
    // and nothing changed, when it changes nothing or is refused as too large
    // (editRefused()).
    bool replaceRange(std::size_t from, std::size_t to, porlak::memo::TextTree text, std::size_t anchor,
                      std::size_t caret);

    // What screen readers read through the memo's accessible interface
    // (TextMemoAccessible): the text as it looks, the selection, the caret's clusters and
    // the memo's words around a position, the units [start, end) of the screen row a
    // position is in, where a character is on screen (null when it is not in view) and
    // which one is at a point of the viewport.
    const porlak::memo::ShownTextIndex& shownText() const { return shown_; }
    bool hasSelection() const { return model_.hasSelection(); }
    std::size_t selectionStart() const { return model_.selectionStart(); }
    std::size_t selectionEnd() const { return model_.selectionEnd(); }
    std::size_t nextCluster(std::size_t pos) const { return model_.nextCluster(pos); }
    void wordAt(std::size_t pos, std::size_t* from, std::size_t* to) const { model_.wordAt(pos, from, to); }
    std::pair<std::size_t, std::size_t> rowAround(std::size_t pos);
    QRect rectOf(std::size_t pos);
    std::size_t positionAt(QPoint point, bool* after_row = nullptr);
    // A screen reader's edit: text from outside in place of the selection, as if pasted.
    void replaceSelectionFromOutside(const QString& text);

signals:
    // The left button went down and up inside the text area; of a double click only the first.
    void clicked();
    // A key press reached the memo; Tab and Shift+Tab, which move the focus, are not reported.
    void keyDown();
    // The user changed the text, by any means.
    void userEdited();
    // Each change of the text by the user, undo and redo included, with the whole text as
    // it is after it; setMemoText is no change.
    void textChanged(const porlak::memo::Edit& change, const porlak::memo::TextTree& text);
    // An input method shows new text it is composing at the caret.
    void compositionChanged();
    // An edit by the user was refused: it would have taken the text past its capacity.
    void editRefused();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TextMemo(const QFont* font, QWidget* parent);

    using Edit = porlak::memo::Edit;
    using EditKind = porlak::memo::EditKind;
    using LineEdit = porlak::memo::LineEdit;
    using LineSegments = porlak::memo::LineSegments;
    using LineText = porlak::memo::LineText;
    using WrappedLine = porlak::memo::WrappedLine;

    // A screen row: a whole line, or one row of a wrapped line, known by the column it
    // starts at, which stays put while other parts of the line are wrapped.
    struct RowPos {
        std::size_t line = 0;
        std::size_t start = 0;
    };
    // Columns are 32 bits: a line is shorter than the most text the memo is given, of
    // kMemoCapacity bytes in its file, each of which decodes to 3 units at most (a mark
    // and a supplementary selector).
    static_assert(kMemoCapacity * 3 < std::numeric_limits<std::uint32_t>::max());
    // A piece of a row shaped in one go: columns [start, end) of the line as composed, drawn
    // from x. Columns count the text being composed, where the caret's line holds it.
    struct Run {
        std::size_t line;
        std::uint32_t start, end;
        qreal x;
    };

    // Painting (text_memo.cpp), a row at a time.
    struct Paint;
    void paintRow(Paint& paint, const RowPos& row, int y);

    // Geometry (text_memo_geometry.cpp).
    void resetGeometry();
    qreal wrapWidth() const;
    void trackRows(porlak::memo::TextTree& text, qreal width) const;
    void measureFont();
    void measureLongestLine();
    LineText lineText(std::size_t line) const;
    porlak::memo::WrapMeasure wrapMeasure() const;
    WrappedLine& wrapped(std::size_t line, const LineText& text);
    // The wrapped row that holds the column, and the row by its index in the line.
    WrappedLine::Row wrappedRow(std::size_t line, std::size_t column);
    WrappedLine::Row wrappedRowByIndex(std::size_t line, std::int64_t index);
    template <class Find>
    WrappedLine::Row wrappedRowBy(std::size_t line, Find find);
    const LineSegments* segments(std::size_t line);
    bool nextRow(RowPos& pos);
    bool prevRow(RowPos& pos);
    std::int64_t globalRow(const RowPos& pos);
    RowPos rowPosOfGlobal(std::int64_t row);
    std::size_t rowEndColumn(const RowPos& pos);
    RowPos rowPosOf(std::size_t pos);
    RowPos rowPosOfColumn(std::size_t line, std::uint32_t column);
    // Keeps the top row a row start after its line changed.
    void snapTop();
    std::vector<Run> runsOf(const RowPos& pos, qreal from_x, qreal to_x);
    std::shared_ptr<QTextLayout> layoutOf(const Run& run);
    // The caret's row: where the caret is at the start of a wrapped row after End or a click
    // past a row's end, it shows at the end of the row before.
    RowPos caretRow();
    RowPos caretRowAt(std::size_t pos, bool after_row);
    qreal xIn(const RowPos& row, std::size_t pos);
    qreal xAtColumn(const RowPos& row, std::uint32_t column);
    qreal xOf(std::size_t pos);
    std::size_t positionIn(const RowPos& pos, qreal x, bool* after_row = nullptr);
    int visibleRows() const;
    // Whether the row, at or below the top row, is in view.
    bool showsRow(const RowPos& row);
    void updateScrollBars();
    void ensureCaretVisible();
    LineEdit lineEditOf(const Edit& change, std::size_t line) const;
    void afterTextChange(const Edit& change, std::size_t line);
    porlak::memo::LineCache::Look lineLook() const;
    // The rows and widths of lines the cache laid out again.
    void takeRelaid(const porlak::memo::LineCache::Relaid& relaid);
    void followTop(const LineEdit& at);
    // The rows the model's caret moves over.
    std::size_t rowsAway(std::size_t pos, bool after_row, int rows, double x, int* moved,
                         bool* lands_after_row) override;
    std::size_t rowStart(std::size_t pos, bool after_row) override;
    std::size_t rowEnd(std::size_t pos, bool after_row, bool* lands_after_row) override;
    int pageRows() override { return visibleRows(); }
    double xOf(std::size_t pos, bool after_row) override;

    // The lines as composed: with the text being composed in the caret's line
    // (text_memo_input_method.cpp).
    std::size_t composedLength(std::size_t line) const;
    QString composedText(std::size_t line, std::uint32_t from, std::uint32_t to) const;
    std::uint32_t composedColumn(std::size_t line, std::size_t pos) const;
    std::uint32_t caretColumn() const;
    std::size_t positionOfColumn(std::size_t line, std::uint32_t column) const;
    bool composing() const { return !preedit_.isEmpty(); }
    void setComposition(const QString& text);
    // Drops the text being composed when something else moves the caret or edits.
    void abandonComposition();
    QList<QTextLayout::FormatRange> compositionFormats(std::size_t line, const Run& run) const;
    // Tells the input method where the caret is and what is around it.
    void tellInputMethod();

    // The text as Qt's layout draws it.
    static void showAsOneLine(QString& text);

    // Editing through the model, and what the view does after (text_memo_edit.cpp).
    bool mayEdit(const std::vector<Edit>& edits) override;
    void aboutToApply(const Edit& change) override;
    void applied(const Edit& change, std::size_t line) override;
    // False, and nothing changed, when the edits would take the text past its capacity.
    bool fitsCapacity(const std::vector<Edit>& edits);
    // After the user changed the text: the caret in view, and everyone told.
    void edited();
    // Text from outside the memo, its line breaks made U+000A.
    static porlak::memo::TextTree fromOutside(const QString& text);
    void replaceSelection(const QString& text, EditKind kind);
    void replaceSelection(porlak::memo::TextTree text, EditKind kind);
    bool insertAt(std::size_t pos, porlak::memo::TextTree text);
    void eraseSelectionOr(std::size_t from, std::size_t to, EditKind kind = EditKind::Other);
    void undo();
    void redo();
    void setCaret(std::size_t pos, bool keep_anchor, bool after_row = false);
    // After the caret or the selection moved: the caret in view and shown, and told.
    void caretMoved();
    void moveCaret(porlak::memo::Motion motion, bool extend);
    void deleteSelection();
    void selectAll();
    bool handleKey(QKeyEvent* event);
    void perform(const porlak::memo::Command& command);
    // Typed text; false for a key that types nothing.
    bool type(QKeyEvent* event);

    // What assistive technology reads and sets.
    void tellAssistiveTechnology(QAccessibleEvent&& event);
    // What assistive technology is told, in the characters of the text as it looks
    // (text_memo_accessible.cpp): an edit, read before and told after it is applied; a
    // whole new text; where the caret and selection are.
    struct ShownChange {
        bool told = false;
        std::size_t offset = 0;
        std::u16string removed;
    };
    // Whether anything takes the memo's accessibility events.
    static bool listening();
    ShownChange shownChangeBefore(const Edit& change) const;
    void tellChange(const ShownChange& before, const Edit& change);
    void tellTextReplaced(std::size_t old_characters);
    void tellCaret();

    // The clipboard, the primary selection and dragged text (text_memo_clipboard.cpp):
    // the text as it looks for other programs, the exact text for porlak.
    QMimeData* mimeDataOf(std::size_t from, std::size_t to) const;
    // The exact text when porlak offered it, else the plain text as it is.
    static porlak::memo::TextTree textOf(const QMimeData* data);
    static bool holdsText(const QMimeData* data);
    void copy();
    void cut();
    void paste(QClipboard::Mode mode);
    void publishSelection();

    // Pointer (text_memo_pointer.cpp).
    void startDrag();
    bool isTripleClick(const QMouseEvent* event);
    void selectLine(std::size_t pos);
    std::size_t characterAt(QPoint point);

    porlak::memo::MemoModel model_{*this};
    // The model's text, whose rows the view keeps.
    porlak::memo::TextTree& buffer_ = model_.text();
    // The text as it looks, indexed once assistive technology asks for it.
    porlak::memo::ShownTextIndex shown_;
    ShownChange shown_change_;
    std::uint64_t capacity_ = UINT64_MAX;
    std::uint64_t revision_ = 0;
    TScrollStyle style_ = ssNone;
    bool wrap_ = true;

    std::unique_ptr<porlak::memo::AdvanceTable> advances_;
    int line_height_ = 0;
    int margin_ = 4;
    qreal wrap_width_ = 0;
    // The widest line seen, known for the longest line before the first paint without
    // wrapping, so that the horizontal bar is right from the start.
    qreal max_width_ = 0;
    bool width_measured_ = false;
    RowPos top_;
    // Pixels, which a line of a few hundred million characters takes beyond an int; the
    // horizontal bar then counts h_scale_ pixels a step.
    qreal h_offset_ = 0;
    qreal h_scale_ = 1;
    // Rows, which a text of billions of rows takes beyond an int; the vertical bar then
    // counts v_scale_ rows a step.
    std::int64_t v_range_ = 0;
    std::int64_t v_scale_ = 1;
    // What the bars were last set to, to tell which one the user moved.
    int v_value_ = 0, h_value_ = 0;
    porlak::memo::LineCache lines_;

    // The text being composed sits at the caret, which stays where it is meanwhile.
    QString preedit_;
    // The composition as the input method sent it, for a commit of the memo's own.
    QString composed_;
    std::size_t preedit_line_ = 0;
    std::uint32_t preedit_column_ = 0;
    int preedit_cursor_ = 0;
    bool preedit_cursor_shown_ = true;
    QList<QTextLayout::FormatRange> preedit_formats_;
    bool caret_shown_ = true;
    QBasicTimer blink_;

    struct DoubleClick {
        bool armed = false;
        std::uint64_t time = 0;
        QPoint point;
    };
    DoubleClick double_click_;
    bool click_pending_ = false;
    bool selecting_ = false;
    bool drag_pending_ = false;
    bool dropped_here_ = false;
    QPoint press_point_;
    std::size_t drop_pos_ = SIZE_MAX;
};

}  // namespace porlak
