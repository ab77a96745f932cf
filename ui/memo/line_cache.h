#pragma once

#include "line_segments.h"
#include "wrapped_line.h"

#include <QHash>
#include <QPair>
#include <QTextLayout>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace porlak::memo {

class AdvanceTable;

// An edit in terms of lines: from column a of `line` to column e of the removed text's last
// line in the old text, and to column b of the inserted text's last line in the new.
struct LineEdit {
    std::size_t line = 0, removed_lines = 0, added_lines = 0;
    std::size_t a = 0, e = 0, b = 0;
};

// What the memo keeps of the lines it has laid out, by line number: the rows of a wrapped
// line, the segments of a long line that is not wrapped, and the shaped runs drawn of
// either. Entries follow their lines through edits, and an edited line's rows and segments
// are made from what the lines it came from had, so only the text around an edit is
// wrapped or measured again.
class LineCache {
public:
    // Lines up to this long are shaped whole; longer ones in segments of kSegment units, so
    // a line of a million characters costs no more to draw than the few segments in view.
    static constexpr std::size_t kWholeLine = 1024;
    static constexpr std::size_t kSegment = 256;

    // What laying out a line takes: the lines as composed, whether they wrap, and how.
    struct Look {
        std::function<LineText(std::size_t line)> text;
        bool wrap = true;
        WrapMeasure measure;
    };
    // A line laid out again after an edit: its rows when it wraps (nothing where they are
    // not known, and so guessed), and the width of its segments (0 without).
    struct Relaid {
        std::size_t line = 0;
        std::optional<std::int64_t> rows;
        qreal width = 0;
    };

    void clear();

    // The rows of a line, wrapped from `text` the first time they are asked for. Making an
    // entry may drop those of lines far from line `near` (the top of the view).
    WrappedLine& rows(std::size_t line, const LineText& text, const WrapMeasure& measure, std::size_t near);
    // The segments of a line, measured from `text` the first time; `made` says whether
    // they were.
    const LineSegments& segments(std::size_t line, const LineText& text, AdvanceTable& advances, std::size_t near,
                                 bool* made);

    // The shaped run of `length` units from column `start` of the line; null when there is
    // none, or it no longer has that length.
    std::shared_ptr<QTextLayout> layout(std::size_t line, std::uint32_t start, qsizetype length) const;
    void keepLayout(std::size_t line, std::uint32_t start, std::shared_ptr<QTextLayout> layout);

    // After an edit of the text: entries of the edited lines go, those of later lines move
    // with them, and the lines the edit left are laid out again.
    std::vector<Relaid> edited(const LineEdit& at, const Look& look);
    // After [column, column + removed) of one line, as composed, gave way to `inserted`
    // units of text being composed.
    Relaid editedInLine(std::size_t line, std::size_t column, std::size_t removed, std::size_t inserted,
                        const Look& look);

private:
    void trim(std::size_t near);
    void moveLines(std::size_t line, std::size_t removed_lines, std::size_t added_lines);
    Relaid rebuild(std::size_t line, const LineEdit& at, WrappedLine* head, LineSegments* head_parts, WrappedLine* tail,
                   LineSegments* tail_parts, bool take, const Look& look);

    std::unordered_map<std::size_t, WrappedLine> rows_;
    std::unordered_map<std::size_t, LineSegments> segments_;
    QHash<QPair<quint64, quint32>, std::shared_ptr<QTextLayout>> layouts_;
};

}  // namespace porlak::memo
