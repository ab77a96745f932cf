/*
 * Keeps laid-out lines by number in three maps: rows, segments and shaped runs. Rows and segments
 * are made on first request, after a trim that may drop entries far from the view; runs are handed
 * in by the caller. An edit takes out the old entries of its first and last line, drops or
 * renumbers the others, then splices new entries from what it took. Lookups don't compare rows or
 * segments with the text or the measure, so a change of either has to be reported as an edit or by
 * clear().
 */
#include "line_cache.h"

#include "advance_table.h"

#include <algorithm>
#include <iterator>

namespace porlak::memo {

namespace {

// Beyond this many shaped runs the cache starts over.
constexpr int kLayoutCacheSize = 2048;
// Rows and segments are kept for this many lines, those nearest the view.
constexpr std::size_t kCachedLines = 1024;

// Moves the value out but leaves its key behind with a moved-from value. The caller must erase
// that key before rebuild, whose emplace doesn't replace an existing entry.
template <class Cache, class Value>
void takeFrom(Cache& cache, std::size_t key, std::optional<Value>& into)
{
    auto it = cache.find(key);
    if (it != cache.end())
        into.emplace(std::move(it->second));
}

}  // namespace

void LineCache::clear()
{
    rows_.clear();
    segments_.clear();
    layouts_.clear();
}

WrappedLine& LineCache::rows(std::size_t line, const LineText& text, const WrapMeasure& measure, std::size_t near)
{
    auto it = rows_.find(line);
    if (it == rows_.end()) {
        // Trimming comes before the insertion, so the new entry can't be among those dropped and
        // the returned reference holds. A later call that makes an entry may drop this one.
        trim(near);
        it = rows_.emplace(line, WrappedLine(text, measure)).first;
    }
    return it->second;
}

const LineSegments& LineCache::segments(std::size_t line, const LineText& text, AdvanceTable& advances,
                                        std::size_t near, bool* made)
{
    auto it = segments_.find(line);
    *made = it == segments_.end();
    if (*made) {
        trim(near);
        it = segments_.emplace(line, segmentLine(text, kSegment, advances)).first;
    }
    return it->second;
}

std::shared_ptr<QTextLayout> LineCache::layout(std::size_t line, std::uint32_t start, qsizetype length) const
{
    auto it = layouts_.constFind(qMakePair(quint64(line), quint32(start)));
    // The key holds only where a run starts, and a rewrap can give the same start another length.
    // Such a run is passed over, and keepLayout then replaces it.
    if (it != layouts_.constEnd() && (*it)->text().size() == length)
        return *it;
    return nullptr;
}

void LineCache::keepLayout(std::size_t line, std::uint32_t start, std::shared_ptr<QTextLayout> layout)
{
    // This drops only the cache's share of each layout; one that a caller still holds lives on.
    if (layouts_.size() > kLayoutCacheSize)
        layouts_.clear();
    layouts_.insert(qMakePair(quint64(line), quint32(start)), std::move(layout));
}

void LineCache::trim(std::size_t near)
{
    // Keeps the half nearest the line.
    auto trim = [&](auto& cache) {
        if (cache.size() < kCachedLines)
            return;
        auto distance = [&](std::size_t line) { return line > near ? line - near : near - line; };
        std::vector<std::size_t> distances;
        for (const auto& entry : cache)
            distances.push_back(distance(entry.first));
        auto middle = distances.begin() + std::ptrdiff_t(distances.size() / 2);
        std::nth_element(distances.begin(), middle, distances.end());
        std::size_t limit = *middle;
        for (auto it = cache.begin(); it != cache.end();) {
            std::size_t away = distance(it->first);
            it = away >= limit && away > 0 ? cache.erase(it) : std::next(it);
        }
    };
    trim(rows_);
    trim(segments_);
}

void LineCache::moveLines(std::size_t line, std::size_t removed_lines, std::size_t added_lines)
{
    // Entries of the edited lines are dropped; those of later lines move with them.
    auto move = [&](auto& cache) {
        using Cache = std::decay_t<decltype(cache)>;
        if (removed_lines == added_lines) {
            std::erase_if(
                cache, [&](const auto& entry) { return entry.first >= line && entry.first <= line + removed_lines; });
            return;
        }
        Cache moved;
        for (auto& [key, value] : cache) {
            if (key < line)
                moved.emplace(key, std::move(value));
            else if (key > line + removed_lines)
                moved.emplace(key - removed_lines + added_lines, std::move(value));
        }
        cache.swap(moved);
    };
    move(rows_);
    move(segments_);
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it.key().first >= line && it.key().first <= line + removed_lines)
            it = layouts_.erase(it);
        else
            ++it;
    }
    if (removed_lines != added_lines) {
        decltype(layouts_) moved;
        for (auto it = layouts_.cbegin(); it != layouts_.cend(); ++it) {
            // The edited range is already erased, so a key above line lies past the removed lines
            // and the subtraction can't go below zero.
            quint64 key = it.key().first;
            moved.insert(qMakePair(key > line ? key - removed_lines + added_lines : key, it.key().second), it.value());
        }
        layouts_.swap(moved);
    }
}

std::vector<LineCache::Relaid> LineCache::edited(const LineEdit& at, const Look& look)
{
    std::optional<WrappedLine> old_head, old_tail;
    std::optional<LineSegments> head_segments, tail_segments;
    takeFrom(rows_, at.line, old_head);
    takeFrom(segments_, at.line, head_segments);
    if (at.removed_lines > 0) {
        takeFrom(rows_, at.line + at.removed_lines, old_tail);
        takeFrom(segments_, at.line + at.removed_lines, tail_segments);
    }
    // Must follow the taking above, since it erases the edited lines' entries; that also frees the
    // keys rebuild fills.
    moveLines(at.line, at.removed_lines, at.added_lines);
    WrappedLine* head = old_head ? &*old_head : nullptr;
    // With no line removed, both ends of the edit lie in one old line, so head and tail are the
    // same entry.
    WrappedLine* tail = at.removed_lines > 0 ? (old_tail ? &*old_tail : nullptr) : head;
    LineSegments* head_parts = head_segments ? &*head_segments : nullptr;
    LineSegments* tail_parts = at.removed_lines > 0 ? (tail_segments ? &*tail_segments : nullptr) : head_parts;
    if (at.added_lines == 0)
        return {rebuild(at.line, at, head, head_parts, tail, tail_parts, true, look)};
    // A line split in two: the first part copies what it keeps, the second takes the rest.
    Relaid first = rebuild(at.line, at, head, head_parts, nullptr, nullptr, head_parts != tail_parts, look);
    // Lines between the first and the last get no entry here; they are laid out when asked for.
    return {first, rebuild(at.line + at.added_lines, at, nullptr, nullptr, tail, tail_parts, true, look)};
}

LineCache::Relaid LineCache::editedInLine(std::size_t line, std::size_t column, std::size_t removed,
                                          std::size_t inserted, const Look& look)
{
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it.key().first == line)
            it = layouts_.erase(it);
        else
            ++it;
    }
    // Its rows and segments change only around the edit.
    std::optional<WrappedLine> rows;
    std::optional<LineSegments> parts;
    takeFrom(rows_, line, rows);
    rows_.erase(line);
    takeFrom(segments_, line, parts);
    segments_.erase(line);
    // For column 5 with 3 units giving way to 1, a is 5, e is 8 and b is 6.
    LineEdit at{line, 0, 0, column, column + removed, column + inserted};
    WrappedLine* wrapped_rows = rows ? &*rows : nullptr;
    LineSegments* line_parts = parts ? &*parts : nullptr;
    return rebuild(line, at, wrapped_rows, line_parts, wrapped_rows, line_parts, true, look);
}

LineCache::Relaid LineCache::rebuild(std::size_t line, const LineEdit& at, WrappedLine* head, LineSegments* head_parts,
                                     WrappedLine* tail, LineSegments* tail_parts, bool take, const Look& look)
{
    Relaid relaid;
    relaid.line = line;
    LineText text = look.text(line);
    // Wrapped lines get only rows, others only segments, and those just above 1024 units: an
    // unwrapped line that shrinks to 1024 keeps none and reports width 0.
    if (look.wrap) {
        std::optional<WrappedLine> rows = WrappedLine::splice(head, at.a, tail, at.e, at.b, text, look.measure);
        if (rows) {
            relaid.rows = rows->rowCount();
            rows_.emplace(line, std::move(*rows));
        }
    } else if (text.length > kWholeLine) {
        std::optional<LineSegments> parts =
            spliceSegments(head_parts, at.a, tail_parts, at.e, at.b, take, text, kSegment, *look.measure.advances);
        if (parts) {
            relaid.width = parts->width;
            segments_.emplace(line, std::move(*parts));
        }
    }
    return relaid;
}

}  // namespace porlak::memo
