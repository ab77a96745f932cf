#include "codec/round_trip.h"

#include "codec/cp932.h"
#include "codec/cp932_bytes.h"
#include "codec/cp932_chunk_encode.h"
#include "codec/cp932_paths.h"
#include "codec/cp932_piece_cuts.h"
#include "codec/cp932_steps.h"
#include "codec/encoded_size.h"
#include "codec/piece_text.h"
#include "codec/utf16.h"
#include "codec/utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace porlak::cp932 {
namespace {

// Bytes decoded in one go: little memory for each thread whatever the text's size.
constexpr std::size_t kBlock = std::size_t(1) << 14;

// Each character that encodes to a code whose own character is another one, with the
// character it loads as, by character. Taken from the codec itself so that the list
// can't drift from its tables.
const std::vector<std::pair<char16_t, char16_t>>& one_way_characters()
{
    static const std::vector<std::pair<char16_t, char16_t>> pairs = [] {
        std::vector<std::pair<char16_t, char16_t>> found;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (is_surrogate(c) || c == '\r' || c == '\n' || c == kMarkCharacter)
                continue;
            const char16_t unit = char16_t(c);
            auto written = encode(std::u16string_view(&unit, 1));
            if (written.ok()) {
                std::u16string loaded = decode(written.value());
                if (loaded.size() == 1 && loaded[0] != unit)
                    found.emplace_back(unit, loaded[0]);
            }
        }
        return found;
    }();
    return pairs;
}

bool loads_as(char16_t written, char16_t loaded)
{
    const auto& pairs = one_way_characters();
    auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair<char16_t, char16_t>(written, 0));
    return it != pairs.end() && it->first == written && it->second == loaded;
}

// Where the block that starts at `from` ends: at a place where the decoder starts a
// character in the whole string too, so each block decodes as it does there. One
// starts after every byte that is neither a lead byte nor a CR; a run of nothing but
// those is walked as the decoder walks it.
std::size_t block_end(std::string_view bytes, std::size_t from)
{
    if (bytes.size() - from <= kBlock)
        return bytes.size();
    const std::size_t end = from + kBlock;
    for (std::size_t k = end; k > end - 16; --k) {
        const auto b = static_cast<unsigned char>(bytes[k - 1]);
        if (!is_lead_byte(b) && b != '\r')
            return k;
    }
    std::size_t k = from;
    while (k < end) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        const bool pair = is_lead_byte(b) || (b == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n');
        k += pair ? 2 : 1;
    }
    return std::min(k, bytes.size());
}

std::size_t common_prefix(const char16_t* a, const char16_t* b, std::size_t n)
{
    constexpr std::size_t kStep = 128;
    std::size_t i = 0;
    while (i + kStep <= n && std::memcmp(a + i, b + i, kStep * sizeof(char16_t)) == 0)
        i += kStep;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Finding what is wrong, once a difference is found. A text the codec could encode
// holds characters, line breaks, marks with their selector and characters with a
// duplicate selector; an element is one of those with its selector.
class Diagnosis {
public:
    explicit Diagnosis(const PieceText& text) : text_(text) {}

    RoundTripError at(std::size_t index) const
    {
        const bool at_end = index >= text_.size();
        const std::size_t element = at_end ? text_.size() : start_of(index);
        const std::size_t before = element > 0 ? start_of(element - 1) : kNone;
        if (!at_end && free_lead_mark(element) && end_of(element) < text_.size())
            return joins(element, end_of(element));
        if (before != kNone && free_lead_mark(before))
            return joins(before, element);
        if (!at_end && text_[element] == kMarkCharacter)
            return stands_for_no_read_byte(element);
        const std::size_t shown = at_end ? before : element;
        return {line_of(shown), "the text at " + quoted_character(text_[shown]) + " on line " +
                                    std::to_string(line_of(shown)) + " would not load as it stands"};
    }

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    // Selectors (both halves of the supplementary ones) and the LF of a CR LF belong
    // to the element before them.
    bool continues(std::size_t i) const
    {
        const char16_t u = text_[i];
        return (u >= kSelector1 && u <= kSelector16) || is_surrogate(u) || (u == '\n' && i > 0 && text_[i - 1] == '\r');
    }
    std::size_t start_of(std::size_t i) const
    {
        while (i > 0 && continues(i))
            --i;
        return i;
    }
    std::size_t end_of(std::size_t start) const
    {
        std::size_t i = start + 1;
        while (i < text_.size() && continues(i))
            ++i;
        return i;
    }
    std::u16string element(std::size_t start) const { return text_.copy(start, end_of(start)); }

    // The byte a mark stands for, as the codec writes it.
    unsigned char marked_byte(std::size_t start) const
    {
        return static_cast<unsigned char>(encode(element(start)).value()[0]);
    }
    bool lead_mark(std::size_t start) const
    {
        return text_[start] == kMarkCharacter && is_lead_byte(marked_byte(start));
    }
    // A mark of a lead byte that the decoder takes as the start of a pair: the bytes
    // before it were read as written, so lead bytes before it in a row pair up among
    // themselves, and it is free when it is the odd one.
    bool free_lead_mark(std::size_t start) const
    {
        if (!lead_mark(start))
            return false;
        std::size_t run = 1;
        for (std::size_t i = start; i > 0;) {
            i = start_of(i - 1);
            if (!lead_mark(i))
                break;
            ++run;
        }
        return run % 2 == 1;
    }

    RoundTripError joins(std::size_t mark, std::size_t next) const
    {
        std::string what;
        if (text_[next] == '\n' || text_[next] == '\r')
            what = "the line break";
        else if (text_[next] == kMarkCharacter)
            what = "the invalid byte " + hex(marked_byte(next));
        else
            what = "the character " + quoted_character(text_[next]);
        const std::size_t line = line_of(mark);
        return {line, "the invalid byte " + hex(marked_byte(mark)) + " on line " + std::to_string(line) +
                          " would join " + what + " after it"};
    }

    RoundTripError stands_for_no_read_byte(std::size_t mark) const
    {
        const unsigned char byte = marked_byte(mark);
        const std::u16string loaded = decode(std::string(1, char(byte)));
        std::string as;
        if (loaded == u"\n")
            as = "a line break";
        else if (loaded[0] < 0x20 || loaded[0] == 0x7F)
            as = code_point_name(loaded[0]);
        else
            as = quoted_character(loaded[0]);
        const std::u16string mark_text = element(mark);
        char32_t selector = mark_text[1];
        if (mark_text.size() > 2)
            selector = code_point_of(selector, mark_text[2]);
        const std::size_t line = line_of(mark);
        return {line, code_point_name(kMarkCharacter) + " " + code_point_name(selector) + " on line " +
                          std::to_string(line) + " is no byte porlak read: " + hex(byte) + " loads as " + as};
    }

    std::size_t line_of(std::size_t index) const { return text_.line_of(index); }

    static std::string hex(unsigned char byte)
    {
        char out[8];
        std::snprintf(out, sizeof out, "0x%02X", unsigned(byte));
        return out;
    }

    const PieceText& text_;
};

// Checks units [t, t_end) of the text against the bytes [b, b_end) they were written as,
// which start and end where characters do in both. The place where they first differ, if any.
std::optional<std::size_t> first_difference(const PieceText& text, std::size_t t, std::size_t t_end,
                                            std::string_view bytes, std::size_t b, std::size_t b_end)
{
    const std::string_view range = bytes.substr(0, b_end);
    const Path path = fastest_path();
    for (std::size_t from = b; from < b_end;) {
        const std::size_t to = block_end(range, from);
        const std::u16string loaded = decode(range.substr(from, to - from), path, Pages::as_written);
        std::size_t l = 0;
        while (l < loaded.size()) {
            while (t < t_end && l < loaded.size()) {
                const std::u16string_view units = text.from(t, t_end);
                const std::size_t n = std::min(units.size(), loaded.size() - l);
                const std::size_t same = common_prefix(units.data(), loaded.data() + l, n);
                t += same;
                l += same;
                if (same < n)
                    break;
            }
            if (l == loaded.size())
                break;
            if (t == t_end)
                return t;
            if (text[t] == '\r' && loaded[l] == '\n') {
                t += t + 1 < t_end && text[t + 1] == '\n' ? 2 : 1;
                ++l;
            } else if (loads_as(text[t], loaded[l])) {
                ++t;
                ++l;
            } else {
                return t;
            }
        }
        from = to;
    }
    if (t != t_end)
        return t;
    return std::nullopt;
}

// Where the check cuts the text: where encode does, after a character whose code is one
// byte or ends in a byte that ends a character in any bytes, so that the bytes can be cut
// there too.
bool check_cuts_before(char16_t before, char16_t u)
{
    const std::uint16_t code = tables().code[before];
    const auto last = static_cast<unsigned char>(code);
    return cuts_before(before, u) && code != kNoCode && !is_lead_byte(last) && last != '\r';
}

// Where the check cuts the text, and where each chunk's bytes start as encode writes them
// (the last start is the whole size): counted from the text alone, so that each chunk's
// bytes can be made, checked and written on their own.
struct Chunks {
    std::vector<std::size_t> bounds;
    std::vector<std::size_t> starts;
};

Chunks chunks_of(const PieceText& text, Split split)
{
    Chunks chunks;
    chunks.bounds = piece_cuts(text, split.threads < 2 ? text.size() + 1 : std::max<std::size_t>(split.chunk, 1),
                               check_cuts_before);
    const std::size_t count = chunks.bounds.size() - 1;
    chunks.starts.assign(count + 1, 0);
    run_chunks(0, count, std::max(1u, split.threads), [&](std::size_t k, unsigned) {
        chunks.starts[k + 1] = encoded_size(text, chunks.bounds[k], chunks.bounds[k + 1]);
    });
    for (std::size_t k = 0; k < count; ++k)
        chunks.starts[k + 1] += chunks.starts[k];
    return chunks;
}

// Checks each chunk alone against its bytes. From the first that differs the check runs on
// to the end as one, so that what it finds is what a check of the whole would.
BasicStatus<RoundTripError> check_chunks(const PieceText& text, const Chunks& chunks, std::string_view bytes,
                                         unsigned threads)
{
    const std::vector<std::size_t>& bounds = chunks.bounds;
    const std::size_t count = bounds.size() - 1;
    // Bytes that are not what encode wrote start elsewhere; there the check finds the difference.
    std::vector<std::size_t> starts(count + 1);
    for (std::size_t k = 0; k < count; ++k)
        starts[k] = std::min(bytes.size(), chunks.starts[k]);
    starts.back() = bytes.size();
    std::vector<char> differs(count);
    std::atomic<std::size_t> first_differing{count};
    run_chunks(0, count, threads, [&](std::size_t k, unsigned) {
        if (k > first_differing.load(std::memory_order_relaxed))
            return;  // past a chunk that differs nothing counts
        if (first_difference(text, bounds[k], bounds[k + 1], bytes, starts[k], starts[k + 1])) {
            differs[k] = true;
            lower_to(first_differing, k);
        }
    });
    const auto first = std::size_t(std::find(differs.begin(), differs.end(), true) - differs.begin());
    if (first == count)
        return {};
    const std::optional<std::size_t> difference =
        first_difference(text, bounds[first], text.size(), bytes, starts[first], bytes.size());
    if (!difference)
        return {};
    return Diagnosis(text).at(*difference);
}

}  // namespace

BasicStatus<RoundTripError> check_round_trip(std::u16string_view text, std::string_view bytes)
{
    return check_round_trip(std::span(&text, 1), bytes);
}

BasicStatus<RoundTripError> check_round_trip(std::span<const std::u16string_view> pieces, std::string_view bytes)
{
    return check_round_trip(pieces, bytes, machine_split(kEncodeChunk));
}

BasicStatus<RoundTripError> check_round_trip(std::span<const std::u16string_view> pieces, std::string_view bytes,
                                             Split split)
{
    const PieceText text(pieces);
    return check_chunks(text, chunks_of(text, split), bytes, std::max(1u, split.threads));
}

// Chunks written at once: a write of each alone would cost the kernel more than encoding it.
constexpr std::size_t kWrittenChunks = 8;

// Threads that make the bytes as they are written: the writes into the file run one at a time
// (the kernel locks the file for each), and this many encode faster than one thread writes,
// even text full of marks.
constexpr unsigned kWriters = 6;

struct SavedBytes::State {
    std::span<const std::u16string_view> pieces;
    Split split;
    PieceText text{pieces};
    Chunks chunks = chunks_of(text, split);
    unsigned threads = std::max(1u, split.threads);
    Path path = fastest_path();

    // Runs job(k, end, bytes of chunks [k, end)) for the chunks [first, last), `group` of them
    // at a time encoded into a buffer of its thread's, on up to `most` threads; once a job
    // returns false the groups not yet begun are left out.
    template <typename Job>
    void each_encoded(std::size_t first, std::size_t last, std::size_t group, unsigned most, Job&& job) const
    {
        const std::vector<std::size_t>& bounds = chunks.bounds;
        const std::size_t groups = (last - first + group - 1) / group;
        std::size_t longest = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t k = first + g * group;
            longest = std::max(longest, bounds[std::min(last, k + group)] - bounds[k]);
        }
        const unsigned workers =
            unsigned(std::min<std::size_t>(std::min(most, threads), std::max<std::size_t>(groups, 1)));
        std::vector<std::unique_ptr<char[]>> buffers;
        for (unsigned w = 0; w < workers; ++w)
            buffers.push_back(std::make_unique_for_overwrite<char[]>(2 * longest + kStoredPast));
        std::atomic<bool> stopped{false};
        run_chunks(0, groups, workers, [&](std::size_t g, unsigned worker) {
            if (stopped.load(std::memory_order_relaxed))
                return;
            const std::size_t begin = first + g * group, end = std::min(last, begin + group);
            char* const buffer = buffers[worker].get();
            char* o = buffer;
            bool whole = true;
            for (std::size_t k = begin; k < end && whole; ++k) {
                const ChunkEncoding encoded = encode_into(text, bounds[k], bounds[k + 1], o, path);
                // A chunk that fails, or whose size is not the one counted, is no chunk of the bytes.
                whole = !encoded.error && std::size_t(encoded.end - o) == chunks.starts[k + 1] - chunks.starts[k];
                o = encoded.end;
            }
            const std::string_view bytes(buffer, std::size_t(o - buffer));
            if (!job(begin, end, whole ? std::optional(bytes) : std::nullopt))
                stopped.store(true, std::memory_order_relaxed);
        });
    }
};

SavedBytes::SavedBytes(std::span<const std::u16string_view> pieces) : SavedBytes(pieces, machine_split(kEncodeChunk)) {}

SavedBytes::SavedBytes(std::span<const std::u16string_view> pieces, Split split) : state_(new State{pieces, split}) {}

SavedBytes::~SavedBytes() = default;

std::uint64_t SavedBytes::size() const
{
    return state_->chunks.starts.back();
}

BasicStatus<SaveRefusal> SavedBytes::check() const
{
    const PieceText& text = state_->text;
    const Chunks& chunks = state_->chunks;
    std::atomic<bool> refused{false};
    state_->each_encoded(0, chunks.bounds.size() - 1, 1, state_->threads,
                         [&](std::size_t k, std::size_t end, std::optional<std::string_view> bytes) {
                             if (!bytes ||
                                 first_difference(text, chunks.bounds[k], chunks.bounds[end], *bytes, 0, bytes->size()))
                                 refused.store(true, std::memory_order_relaxed);
                             return !refused.load(std::memory_order_relaxed);
                         });
    if (!refused.load())
        return {};
    // Found again on the whole bytes, so that what it tells is what a check of the whole finds.
    const Result<std::string, EncodeError> whole = encode(state_->pieces, state_->path, state_->split);
    if (!whole.ok())
        return SaveRefusal(whole.failure());
    if (BasicStatus<RoundTripError> loads_back = check_chunks(text, chunks, whole.value(), state_->threads);
        !loads_back.ok())
        return SaveRefusal(loads_back.failure());
    return {};
}

int SavedBytes::write(std::uint64_t from, std::uint64_t to,
                      const std::function<int(std::string_view part, std::uint64_t offset)>& put) const
{
    const std::vector<std::size_t>& starts = state_->chunks.starts;
    to = std::min<std::uint64_t>(to, starts.back());
    if (from >= to)
        return 0;
    // The chunks whose bytes [from, to) falls in.
    const auto first = std::size_t(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
    const auto last = std::size_t(std::lower_bound(starts.begin(), starts.end(), to) - starts.begin());
    std::atomic<int> failed{0};
    state_->each_encoded(
        first, last, kWrittenChunks, kWriters,
        [&](std::size_t k, std::size_t end_k, std::optional<std::string_view> bytes) {
            int error = EIO;  // a chunk that the check passed can't fail, but were it to, nothing wrong is written
            if (bytes) {
                const std::uint64_t begin = std::max<std::uint64_t>(from, starts[k]);
                const std::uint64_t end = std::min<std::uint64_t>(to, starts[end_k]);
                error = put(bytes->substr(begin - starts[k], end - begin), begin);
            }
            if (error == 0)
                return true;
            int none = 0;
            failed.compare_exchange_strong(none, error);
            return false;
        });
    return failed.load();
}

}  // namespace porlak::cp932
