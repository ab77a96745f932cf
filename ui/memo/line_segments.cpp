#include "line_segments.h"

#include "advance_table.h"
#include "wrap_rules.h"

#include <algorithm>
#include <cmath>

namespace porlak::memo {

namespace {

// Reads a line forward through a window of its text.
class LineReader {
public:
    explicit LineReader(const LineText& line) : line_(line) {}

    // Columns [from, to) of the line; the view lasts until the next call.
    std::u16string_view get(std::size_t from, std::size_t to)
    {
        if (from < start_ || to > start_ + window_.size()) {
            start_ = from;
            window_ = line_.slice(from, std::min(line_.length, std::max(to, from + kWindow)));
        }
        return std::u16string_view(window_).substr(from - start_, to - from);
    }

private:
    static constexpr std::size_t kWindow = std::size_t(1) << 16;
    const LineText& line_;
    std::u16string window_;
    std::size_t start_ = 0;
};

// Segments of [at, to) of the line from pen position x, appended; the pen position after
// them.
qreal appendSegments(LineSegments& segments, LineReader& reader, std::size_t at, std::size_t to, qreal x,
                     std::size_t length, AdvanceTable& advances)
{
    while (at < to) {
        segments.starts.push_back(std::uint32_t(at));
        segments.xs.push_back(x);
        std::size_t end = std::min(to, at + length);
        // The window reaches a little past the end so that a cluster there is seen whole.
        std::size_t reach = std::min(to, end + 64);
        std::u16string_view text = reader.get(at, reach);
        while (end < to && !isClusterStart(text, end - at))
            ++end;
        std::u16string_view piece = text.substr(0, end - at);
        if (std::size_t tab = piece.rfind(u'\t'); tab != std::u16string_view::npos)
            segments.tabs_end = at + tab + 1;
        x = advances.advanceOver(piece, x);
        at = end;
    }
    return x;
}

}  // namespace

LineSegments segmentLine(const LineText& line, std::size_t length, AdvanceTable& advances)
{
    LineSegments segments;
    segments.length = line.length;
    LineReader reader(line);
    if (line.length == 0) {
        segments.starts.push_back(0);
        segments.xs.push_back(0);
        return segments;
    }
    segments.width = appendSegments(segments, reader, 0, line.length, 0, length, advances);
    return segments;
}

std::optional<LineSegments> spliceSegments(LineSegments* head, std::size_t a, LineSegments* tail, std::size_t e,
                                           std::size_t b, bool take, const LineText& now, std::size_t length,
                                           AdvanceTable& advances)
{
    if (!head && !tail)
        return std::nullopt;
    if (now.length == 0)
        return segmentLine(now, length, advances);
    // Segments that end before a, and start after e, hold none of the edit nor anything
    // next to it, so a cluster that the edit joins or parts is never cut between two.
    std::size_t kept_head = 0, gap_start = 0;
    qreal x = 0;
    if (head) {
        for (; kept_head < head->starts.size(); ++kept_head) {
            std::size_t end = kept_head + 1 < head->starts.size() ? head->starts[kept_head + 1] : head->length;
            if (end >= a)
                break;
            gap_start = end;
            x = kept_head + 1 < head->starts.size() ? head->xs[kept_head + 1] : head->width;
        }
    }
    std::size_t first_kept =
        tail ? std::size_t(std::upper_bound(tail->starts.begin(), tail->starts.end(), std::uint32_t(e)) -
                           tail->starts.begin())
             : 0;
    bool keeps_tail = tail && first_kept < tail->starts.size();
    auto moved = std::int64_t(b) - std::int64_t(e);
    auto now_start = [&](std::size_t k) {
        return k < tail->starts.size() ? std::size_t(std::int64_t(tail->starts[k]) + moved) : now.length;
    };
    std::size_t gap_end = keeps_tail ? now_start(first_kept) : now.length;
    LineSegments gap;
    LineReader reader(now);
    qreal end_x = appendSegments(gap, reader, gap_start, gap_end, x, length, advances);
    // Kept segments with a tab ahead of them shift only once the pen is where it was, or
    // whole tab stops away: every stop after that moves by as many stops, so that an edit
    // that pushes a tab to the next stop still costs no more than the text around it.
    const qreal stop = advances.tabStop();
    auto lines_up = [stop](qreal shift) { return shift == std::round(shift / stop) * stop; };
    while (keeps_tail && !lines_up(end_x - tail->xs[first_kept]) && tail->tabs_end > tail->starts[first_kept]) {
        std::size_t next_end = now_start(first_kept + 1);
        end_x = appendSegments(gap, reader, gap_end, next_end, end_x, length, advances);
        gap_end = next_end;
        keeps_tail = ++first_kept < tail->starts.size();
    }
    // No tab in the kept head lies past its end, nor past the head's last one.
    std::size_t tabs_end = std::max(gap.tabs_end, head ? std::min(head->tabs_end, gap_start) : 0);

    // The storage of the source that keeps the most is reused where it may be, so that an
    // edit in a huge line moves its segments once rather than copying them.
    LineSegments out;
    auto replace = [](auto& values, std::size_t from, std::size_t to, auto first, auto last) {
        auto count = std::size_t(last - first);
        if (count <= to - from) {
            std::copy(first, last, values.begin() + std::ptrdiff_t(from));
            values.erase(values.begin() + std::ptrdiff_t(from + count), values.begin() + std::ptrdiff_t(to));
        } else {
            std::copy(first, first + std::ptrdiff_t(to - from), values.begin() + std::ptrdiff_t(from));
            values.insert(values.begin() + std::ptrdiff_t(to), first + std::ptrdiff_t(to - from), last);
        }
    };
    if (keeps_tail) {
        qreal shift = end_x - tail->xs[first_kept];
        if (tail->tabs_end > tail->starts[first_kept])
            tabs_end = std::size_t(std::int64_t(tail->tabs_end) + moved);
        qreal width = tail->width + shift;
        std::size_t tail_count = tail->starts.size() - first_kept;
        if (take)
            out = std::move(*tail);
        else
            out = *tail;
        // The part before the kept tail becomes the kept head and the gap.
        std::size_t from = 0;
        if (head == tail) {
            from = kept_head;
        } else if (head) {
            gap.starts.insert(gap.starts.begin(), head->starts.begin(),
                              head->starts.begin() + std::ptrdiff_t(kept_head));
            gap.xs.insert(gap.xs.begin(), head->xs.begin(), head->xs.begin() + std::ptrdiff_t(kept_head));
        }
        replace(out.starts, from, first_kept, gap.starts.begin(), gap.starts.end());
        replace(out.xs, from, first_kept, gap.xs.begin(), gap.xs.end());
        for (std::size_t k = out.starts.size() - tail_count; k < out.starts.size(); ++k) {
            out.starts[k] = std::uint32_t(std::int64_t(out.starts[k]) + moved);
            out.xs[k] += shift;
        }
        out.width = width;
    } else {
        if (head && take)
            out = std::move(*head);
        else if (head)
            out = *head;
        out.starts.resize(kept_head);
        out.xs.resize(kept_head);
        out.starts.insert(out.starts.end(), gap.starts.begin(), gap.starts.end());
        out.xs.insert(out.xs.end(), gap.xs.begin(), gap.xs.end());
        out.width = end_x;
    }
    out.length = now.length;
    out.tabs_end = tabs_end;
    return out;
}

}  // namespace porlak::memo
