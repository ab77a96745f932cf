#include "text_memo.h"

#include "advance_table.h"
#include "row_layout.h"
#include "text_memo_accessible.h"
#include "wrap_rules.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>

namespace porlak {

namespace {

// Far enough left that no line of up to the whole-shaped length reaches into view.
constexpr qreal kFarLeft = 1 << 20;

// A caret of the width at a column of a one-line layout, in the text's colour. Qt's own
// (QTextLayout::drawCursor) inverts what lies under it, and on a mid-grey background the
// inverse is the same grey.
void drawCaret(QPainter& painter, const QTextLayout& layout, QPointF at, int column, int width, const QBrush& ink)
{
    const QTextLine line = layout.lineAt(0);
    painter.fillRect(QRectF(at.x() + line.cursorToX(column), at.y() + line.y(), width, line.ascent() + line.descent()),
                     ink);
}

// Where to stop drawing a wrapped row that reaches past to_x: only the spaces that hang at
// its end do, and a row of a million of them costs no more than the part in view.
std::uint32_t drawnEnd(const porlak::memo::LineText& line, std::uint32_t start, std::uint32_t end, qreal to_x,
                       porlak::memo::AdvanceTable& advances)
{
    constexpr std::uint32_t kStep = 64;
    qreal x = 0;
    for (std::uint32_t at = start; at < end; at += kStep) {
        std::uint32_t to = std::min(end, at + kStep);
        // A little more than the step, to see where the cluster at its end ends.
        std::u16string text = line.slice(at, std::min(end, to + kStep));
        x = advances.advanceOver(std::u16string_view(text).substr(0, to - at), x);
        if (x > to_x) {
            std::uint32_t cut = to - at;
            while (cut < text.size() && !porlak::memo::isClusterStart(text, cut))
                ++cut;
            return at + cut;
        }
    }
    return end;
}

}  // namespace

TextMemo::TextMemo(QWidget* parent) : TextMemo(static_cast<const QFont*>(nullptr), parent) {}

TextMemo::TextMemo(const QFont& font, QWidget* parent) : TextMemo(&font, parent) {}

TextMemo::TextMemo(const QFont* font, QWidget* parent)
    : QAbstractScrollArea(parent),
      shown_([this](std::size_t from, std::size_t to, const auto& piece) { buffer_.read(from, to, piece); },
             porlak::memo::ShownTextIndex::kBlock,
             [this](std::size_t from, std::size_t to, const auto& run) { buffer_.readStarts(from, to, run); })
{
    static const bool factory_installed = (QAccessible::installFactory(&TextMemoAccessible::create), true);
    Q_UNUSED(factory_installed);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression, false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (font)
        setFont(*font);
    // The font's change event measures it.
    if (!advances_)
        measureFont();
}

TextMemo::~TextMemo() = default;

void TextMemo::setMemoText(std::u16string text)
{
    // Before anything changes: the composition belongs to the old text's lines.
    abandonComposition();
    // All that grows with the text is made before the memo changes, so a text that
    // memory can't hold leaves the memo as it was.
    porlak::memo::TextTree fresh(std::move(text));
    trackRows(fresh, wrapWidth());
    const bool told = listening();
    std::size_t old_characters = told ? shown_.size() : 0;
    const RowPos old_top = top_;
    const qreal old_offset = h_offset_;
    const qreal old_widest = max_width_;
    const bool old_measured = width_measured_;
    const std::size_t old_caret = model_.caret(), old_anchor = model_.anchor();
    std::swap(buffer_, fresh);
    shown_.reset(buffer_.size());
    top_ = {};
    h_offset_ = 0;
    width_measured_ = false;
    // The input method hears of the new geometry, and asks where the caret is.
    model_.select(0, 0);
    try {
        resetGeometry();
    } catch (...) {
        std::swap(buffer_, fresh);
        shown_.reset(buffer_.size());
        top_ = old_top;
        h_offset_ = old_offset;
        max_width_ = old_widest;
        width_measured_ = old_measured;
        model_.select(old_anchor, old_caret);
        throw;
    }
    ++revision_;
    model_.reset();
    if (told)
        tellTextReplaced(old_characters);
}

std::u16string TextMemo::memoText() const
{
    return buffer_.text();
}

void TextMemo::setScrollBars(TScrollStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    wrap_ = wraps_lines(style);
    setHorizontalScrollBarPolicy(shows_horizontal_bar(style) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(shows_vertical_bar(style) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    model_.layoutChanged();
    h_offset_ = 0;
    resetGeometry();
}

bool TextMemo::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the memo even when the window has shortcuts on them.
        auto* key = static_cast<QKeyEvent*>(event);
        bool typed = !key->text().isEmpty() && key->text().front().isPrint() &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typed || porlak::memo::commandFor(key->key(), key->modifiers()).kind != porlak::memo::Command::None) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextMemo::keyPressEvent(QKeyEvent* event)
{
    bool focus_key = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (focus_key) {
        event->ignore();
        return;
    }
    emit keyDown();
    caret_shown_ = true;
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // The other key for the menu, as on every desktop.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, viewport()->rect().center(),
                               viewport()->mapToGlobal(viewport()->rect().center()), event->modifiers());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    // A key the input method lets through while it composes (it answers keys in turn, so
    // one pressed before the composition began may come after it) is meant for the text:
    // what is composed is typed first, as a click does.
    bool modifier_alone = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control ||
                          event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta || event->key() == Qt::Key_AltGr;
    if (composing() && !modifier_alone)
        QGuiApplication::inputMethod()->commit();
    if (handleKey(event))
        event->accept();
    else
        event->ignore();
}

// What painting the rows in view needs.
struct TextMemo::Paint {
    Paint(QPainter& painter, const QPalette& colours) : painter(painter), colours(colours) {}
    QPainter& painter;
    const QPalette& colours;
    QTextCharFormat selected;
    bool show_caret = false;
    qreal left = 0, view_from = 0, view_to = 0;
    RowPos caret_row;
    std::uint32_t caret_column = 0;
};

void TextMemo::paintEvent(QPaintEvent*)
{
    snapTop();
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    Paint paint(painter, colours);
    paint.selected.setBackground(colours.brush(QPalette::Highlight));
    paint.selected.setForeground(colours.brush(QPalette::HighlightedText));
    paint.show_caret = hasFocus() && caret_shown_ && (!composing() || preedit_cursor_shown_);
    paint.left = margin_ - h_offset_;
    paint.view_from = h_offset_ - margin_;
    paint.view_to = paint.view_from + viewport()->width();
    paint.caret_row = caretRow();
    paint.caret_column = caretColumn();

    RowPos row = top_;
    for (int y = margin_; y < viewport()->height(); y += line_height_) {
        paintRow(paint, row, y);
        if (!nextRow(row))
            break;
    }
    updateScrollBars();
}

void TextMemo::paintRow(Paint& paint, const RowPos& row, int y)
{
    QPainter& painter = paint.painter;
    std::size_t sel_from = selectionStart(), sel_to = selectionEnd();
    std::size_t line_start = buffer_.lineStart(row.line);
    std::size_t line_end = buffer_.lineEnd(row.line);
    auto composed_length = std::uint32_t(composedLength(row.line));
    // The selection in this line, in columns as composed.
    std::uint32_t sel_start_column = 0, sel_end_column = 0;
    if (sel_from < sel_to && sel_from <= line_end && sel_to >= line_start) {
        sel_start_column = composedColumn(row.line, std::max(sel_from, line_start));
        sel_end_column = composedColumn(row.line, std::min(sel_to, line_end));
    }
    std::uint32_t drop_column =
        drop_pos_ >= line_start && drop_pos_ <= line_end ? composedColumn(row.line, drop_pos_) : UINT32_MAX;
    std::vector<Run> runs = runsOf(row, paint.view_from, paint.view_to);
    const bool caret_row_here = row.line == paint.caret_row.line && row.start == paint.caret_row.start;
    std::uint32_t drawn_to = runs.empty() ? 0 : runs.back().end;
    for (const Run& whole : runs) {
        // A line shaped whole that lies far left of the view is not drawn at all: its
        // place would be beyond what the painter's coordinates hold.
        if (!segments(whole.line) && paint.left + whole.x < -kFarLeft)
            continue;
        Run run = whole;
        std::shared_ptr<QTextLayout> layout;
        if (wrap_ && run.end - run.start > porlak::memo::LineCache::kWholeLine)
            run.end = drawnEnd(lineText(run.line), run.start, run.end, paint.view_to, *advances_);
        if (run.end < whole.end) {
            // Shaped for this paint alone: the cache keeps whole rows.
            layout = porlak::memo::shapeRun(composedText(run.line, run.start, run.end), font(), viewport(),
                                            advances_->tabStop(), false);
            drawn_to = run.end;
        } else {
            layout = layoutOf(run);
        }
        QList<QTextLayout::FormatRange> ranges = compositionFormats(row.line, run);
        std::uint32_t from = std::max(sel_start_column, run.start);
        std::uint32_t to = std::min(sel_end_column, run.end);
        if (from < to)
            ranges.append({int(from - run.start), int(to - from), paint.selected});
        QPointF at(paint.left + run.x, y);
        layout->draw(&painter, at, ranges);

        bool caret_here = caret_row_here && paint.caret_column >= run.start &&
                          (paint.caret_column < run.end ||
                           (&whole == &runs.back() && (run.end == whole.end || paint.caret_column == run.end)));
        if (caret_here && paint.show_caret)
            drawCaret(painter, *layout, at, int(paint.caret_column - run.start), 1,
                      paint.colours.brush(QPalette::Text));
        if (drop_column >= run.start && drop_column <= run.end && (drop_column < run.end || run.end == composed_length))
            drawCaret(painter, *layout, at, int(drop_column - run.start), 2, paint.colours.brush(QPalette::Text));
    }
    // A selected line break shows as a selected space after the line.
    if (!runs.empty() && drawn_to == composed_length && line_end >= sel_from && line_end < sel_to &&
        line_end < buffer_.size()) {
        std::shared_ptr<QTextLayout> last = layoutOf(runs.back());
        qreal x = paint.left + runs.back().x + last->lineAt(0).cursorToX(int(composed_length - runs.back().start));
        qreal space = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
        painter.fillRect(QRectF(x, y, space, line_height_), paint.colours.brush(QPalette::Highlight));
    }
}

void TextMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (wrap_ && std::max<qreal>(viewport()->width() - 2 * margin_, 1) != wrap_width_) {
        RowPos top = top_;
        resetGeometry();
        top_ = {top.line, 0};
    }
    updateScrollBars();
    tellInputMethod();
}

void TextMemo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureFont();
        width_measured_ = false;
        resetGeometry();
    }
}

void TextMemo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == blink_.timerId()) {
        caret_shown_ = !caret_shown_;
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TextMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    caret_shown_ = true;
    int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        blink_.start(flash / 2, this);
    viewport()->update();
}

void TextMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
}

QRect TextMemo::rectOf(std::size_t pos)
{
    pos = std::min(pos, buffer_.size());
    std::int64_t rows_down = globalRow(pos == model_.caret() ? caretRow() : rowPosOf(pos)) - globalRow(top_);
    if (rows_down < 0 || rows_down > visibleRows())
        return QRect();
    int y = margin_ + int(rows_down) * line_height_;
    qreal x = xOf(pos);
    // A character's width, or a caret's at the end of a line.
    qreal width = 1;
    if (pos < buffer_.size() && buffer_.at(pos) != u'\n')
        width = std::max<qreal>(1, xOf(model_.nextCluster(pos)) - x);
    qreal left = std::clamp<qreal>(margin_ - h_offset_ + x, -kFarLeft, kFarLeft);
    return QRect(int(left), y, int(std::min<qreal>(width, kFarLeft)), line_height_);
}

}  // namespace porlak
