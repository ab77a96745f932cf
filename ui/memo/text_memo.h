#pragma once

#include "line_geometry.h"
#include "row_index.h"
#include "scroll_style.h"
#include "shown_text.h"
#include "text_buffer.h"
#include "undo_stack.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QHash>
#include <QPoint>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAccessibleEvent;
class QMimeData;
class QMouseEvent;

namespace porlak::memo {
class AdvanceTable;
}

// The memo: a multi-line plain-text editor that stays quick on very large texts and very
// long lines. The text is held once (porlak::memo::TextBuffer) and only what is on screen
// is shaped, with Qt's text layout; wrapped heights of lines never shown are guessed until
// the view reaches them.
//
// A character followed by variation selectors, and a surrogate pair, are one unit for the
// caret, selection and deletion, so the codec's marks for odd bytes and duplicate codes
// stay whole.
//
// Text an input method is composing is shown at the caret as part of the caret's line: it
// wraps with the line and the view follows its cursor, but it is no part of the text until
// it is committed.
class TextMemo : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TextMemo(QWidget* parent = nullptr);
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

    // The most the text may weigh after an edit by the user; none by default. An edit
    // that would take it past that and make it heavier changes nothing and raises
    // editRefused(). Undo and redo only bring back texts the memo held before.
    void setCapacity(std::uint64_t capacity) { capacity_ = capacity; }

    // The caret and the other end of the selection, in UTF-16 units from the start.
    std::size_t caretPosition() const { return caret_; }
    std::size_t anchorPosition() const { return anchor_; }
    void select(std::size_t anchor, std::size_t caret);
    // How many screen rows the line takes: 1 without wrapping.
    std::int64_t rowCount(std::size_t line);

signals:
    // The left button went down and up inside the text area; of a double click only the first.
    void clicked();
    // A key press reached the memo; Tab and Shift+Tab, which move the focus, are not reported.
    void keyDown();
    // The user changed the text, by any means.
    void userEdited();
    // An edit by the user was refused: it would have taken the text past its capacity.
    void editRefused();

protected:
    // No unit weighs more than this.
    static constexpr std::uint64_t kHeaviestUnit = 2;
    // What a piece of the text weighs against the capacity: one a unit unless a
    // subclass counts otherwise. The weight of a text is the sum of its pieces'.
    virtual std::uint64_t weigh(std::u16string_view text) const { return text.size(); }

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
    friend class TextMemoAccessible;
    using Edit = porlak::memo::Edit;
    using EditKind = porlak::memo::EditKind;
    using LineSegments = porlak::memo::LineSegments;

    // A screen row: a whole line, or one row of a wrapped line.
    struct RowPos {
        std::size_t line = 0;
        std::int64_t row = 0;
    };
    // A piece of a row shaped in one go: columns [start, end) of the line as composed, drawn
    // from x. Columns count the text being composed, where the caret's line holds it.
    struct Run {
        std::size_t line;
        std::uint32_t start, end;
        qreal x;
    };
    enum class Move { NextChar, PrevChar, NextWord, PrevWord, NextLine, PrevLine, NextPage, PrevPage,
                      StartOfLine, EndOfLine, StartOfText, EndOfText };

    // Geometry (text_memo_geometry.cpp).
    void resetGeometry();
    void measureFont();
    std::vector<std::int32_t> guessedRowCounts() const;
    std::int32_t guessRows(std::size_t line) const;
    const std::vector<std::uint32_t>& rowStarts(std::size_t line);
    const LineSegments* segments(std::size_t line);
    bool nextRow(RowPos& pos);
    bool prevRow(RowPos& pos);
    std::int64_t globalRow(const RowPos& pos) const;
    RowPos rowPosOfGlobal(std::int64_t row) const;
    std::uint32_t rowStartColumn(const RowPos& pos);
    std::uint32_t rowEndColumn(const RowPos& pos);
    RowPos rowPosOf(std::size_t pos);
    RowPos rowPosOfColumn(std::size_t line, std::uint32_t column);
    std::vector<Run> runsOf(const RowPos& pos, qreal from_x, qreal to_x);
    std::shared_ptr<QTextLayout> layoutOf(const Run& run);
    // The caret's row: where the caret is at the start of a wrapped row after End or a click
    // past a row's end, it shows at the end of the row before.
    RowPos caretRow();
    qreal xIn(const RowPos& row, std::size_t pos);
    qreal xAtColumn(const RowPos& row, std::uint32_t column);
    qreal xOf(std::size_t pos);
    std::size_t positionIn(const RowPos& pos, qreal x, bool* after_row = nullptr);
    std::size_t positionAt(QPoint point, bool* after_row = nullptr);
    int visibleRows() const;
    qreal lineWidth(std::size_t line);
    void updateScrollBars();
    void ensureCaretVisible();
    void afterTextChange(const Edit& change, std::size_t line, std::size_t removed_lines, std::size_t added_lines);
    // Rows and segments of one line after [column, column + removed) of it, as composed, gave
    // way to `inserted` units.
    void relayoutLine(std::size_t line, std::size_t column, std::size_t removed, std::size_t inserted);

    // The lines as composed: with the text being composed in the caret's line
    // (text_memo_input_method.cpp).
    std::size_t composedLength(std::size_t line) const;
    std::u16string composedLine(std::size_t line) const;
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

    // Units of the text (text_memo_text.cpp).
    std::size_t nextCluster(std::size_t pos) const;
    std::size_t prevCluster(std::size_t pos) const;
    // A piece of a line around a position, cut only between characters.
    struct LineWindow {
        std::size_t from;
        std::u16string text;
    };
    LineWindow lineWindow(std::size_t pos, std::size_t reach) const;
    // Words as the memo's word rule finds them (word_rule.h).
    std::size_t wordEdge(std::size_t pos, bool forward) const;
    void wordAt(std::size_t pos, std::size_t* from, std::size_t* to) const;
    static void showAsOneLine(QString& text);

    // Editing (text_memo_edit.cpp).
    void apply(const Edit& edit);
    // False, and nothing changed, when the edits would take the text past its capacity.
    bool fitsCapacity(const std::vector<Edit>& edits);
    bool edit(std::vector<Edit> edits, std::size_t anchor_after, std::size_t caret_after, EditKind kind);
    void replaceSelection(const QString& text, EditKind kind);
    bool insertAt(std::size_t pos, const QString& text);
    void eraseSelectionOr(std::size_t from, std::size_t to, EditKind kind = EditKind::Other);
    void undo();
    void redo();
    void setCaret(std::size_t pos, bool keep_anchor, bool after_row = false);
    void moveCaret(Move move, bool keep_anchor);
    bool hasSelection() const { return caret_ != anchor_; }
    std::size_t selectionStart() const { return std::min(caret_, anchor_); }
    std::size_t selectionEnd() const { return std::max(caret_, anchor_); }
    QString selectedText() const;
    void deleteSelection();
    void selectAll();
    bool handleKey(QKeyEvent* event);
    static bool isRedoKey(const QKeyEvent* event);

    // What assistive technology reads and sets.
    QString textRange(std::size_t from, std::size_t to) const;
    // Where a character is in the viewport; null when it is not in view.
    QRect rectOf(std::size_t pos);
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
    static QString textOf(const QMimeData* data);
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

    porlak::memo::TextBuffer buffer_;
    // The text as it looks, indexed once assistive technology asks for it.
    mutable porlak::ShownText shown_;
    porlak::memo::UndoStack undo_;
    std::uint64_t capacity_ = UINT64_MAX;
    // The text's weight, counted when an edit first comes near the capacity and kept
    // up to date from then on until the next setMemoText.
    std::uint64_t weight_ = 0;
    bool weight_known_ = false;
    TScrollStyle style_ = ssNone;
    bool wrap_ = true;
    std::size_t caret_ = 0, anchor_ = 0;
    bool caret_after_row_ = false;
    qreal desired_x_ = -1;

    std::unique_ptr<porlak::memo::AdvanceTable> advances_;
    int line_height_ = 0;
    int margin_ = 4;
    qreal wrap_width_ = 0;
    qreal max_width_ = 0;
    RowPos top_;
    int h_offset_ = 0;
    porlak::memo::RowIndex rows_;
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> wraps_;
    std::unordered_map<std::size_t, LineSegments> segments_;
    QHash<QPair<quint64, quint32>, std::shared_ptr<QTextLayout>> layouts_;

    // The text being composed sits at the caret, which stays where it is meanwhile.
    QString preedit_;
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
