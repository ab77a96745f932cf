#include "text_tree.h"

#include "codec/cp932.h"
#include "codec/encoded_size.h"
#include "codec/shown_text.h"
#include "codec/utf16.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace porlak::memo {

// A run of text: a view into text held by `holder`, which other pieces may share, the
// offsets of its line breaks (a piece is at most 64 K units, so two bytes each), the bytes
// its text takes in a file and, while rows are tracked, the rows of the line each break
// ends. Rows that are all guesses are not listed but worked out from the breaks (the first
// line, which may reach into earlier pieces, is kept), so only the pieces the view has laid
// out lines of list theirs. A row holds a unit at least and a line is shorter than 2^32
// units, so 32 bits hold the rows of any line.
struct TextTree::Piece {
    std::shared_ptr<const void> holder;
    // The string in holder when this piece made it for itself, so it may write to it.
    std::u16string* own = nullptr;
    const char16_t* begin = nullptr;
    std::uint32_t length = 0;
    std::vector<std::uint16_t> breaks;
    // cp932::encoded_size_bound of the text, kept as the text changes.
    std::uint64_t bytes = 0;
    // Whether a unit of the text may start no shown character (codec/shown_text.h); false
    // only when none does. A part of the text, or what a removal leaves, keeps the answer.
    bool may_hide = false;
    std::vector<std::uint32_t> rows;
    // The units a row was guessed to hold when the rows are guesses not listed, else 0:
    // then, with no list, each line takes one row.
    double guessed_at = 0;
    std::uint32_t first_rows = 1;
    std::int64_t rows_sum = 0;
    // The guess the rows belong to; those of another are guessed again when first asked for.
    std::uint32_t epoch = 0;

    const char16_t* data() const { return begin; }
    std::u16string_view view() const { return {begin, length}; }
    std::int64_t rowCount() const { return rows.empty() && guessed_at == 0 ? std::int64_t(breaks.size()) : rows_sum; }
    std::int64_t rowsAt(std::size_t index) const;
};

struct TextTree::Node {
    NodePtr left, right;
    std::shared_ptr<Piece> piece;
    std::uint32_t priority = 0;
    std::uint64_t units = 0;
    std::uint64_t breaks = 0;
    std::uint64_t bytes = 0;
    std::int64_t rows = 0;
};

namespace {

using Node = TextTree::Node;
using Piece = TextTree::Piece;
using NodePtr = std::shared_ptr<Node>;
using PiecePtr = std::shared_ptr<Piece>;

// Pieces are made this long; one grown past kPieceMax by edits is cut in two. Edits up
// to kSmallEdit units are made inside their piece, so a piece never passes 64 K units.
constexpr std::uint32_t kPiece = 1u << 15;
constexpr std::uint32_t kPieceMax = 3u << 14;
constexpr std::size_t kSmallEdit = 1u << 12;

std::uint32_t nextPriority()
{
    static std::uint32_t state = 2463534242u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

std::uint32_t nextEpoch()
{
    static std::uint32_t epoch = 0;
    return ++epoch == 0 ? ++epoch : epoch;
}

std::uint64_t unitsOf(const NodePtr& n)
{
    return n ? n->units : 0;
}
std::uint64_t breaksOf(const NodePtr& n)
{
    return n ? n->breaks : 0;
}
std::uint64_t bytesOf(const NodePtr& n)
{
    return n ? n->bytes : 0;
}
std::int64_t rowsOf(const NodePtr& n)
{
    return n ? n->rows : 0;
}

// The bound is a sum over units, so a part of a piece is counted from whichever side is
// shorter: the part itself, or the rest of the piece.
std::uint64_t bytesOfPart(const Piece& piece, std::uint32_t from, std::uint32_t to)
{
    const std::u16string_view text = piece.view();
    if (to - from <= piece.length / 2)
        return cp932::encoded_size_bound(text.substr(from, to - from));
    return piece.bytes - cp932::encoded_size_bound(text.substr(0, from)) - cp932::encoded_size_bound(text.substr(to));
}

void update(Node& n)
{
    n.units = unitsOf(n.left) + n.piece->length + unitsOf(n.right);
    n.breaks = breaksOf(n.left) + n.piece->breaks.size() + breaksOf(n.right);
    n.bytes = bytesOf(n.left) + n.piece->bytes + bytesOf(n.right);
    n.rows = rowsOf(n.left) + n.piece->rowCount() + rowsOf(n.right);
}

// Copy on write: a node or piece seen by another tree is copied before it changes.
Node& mut(NodePtr& p)
{
    if (p.use_count() > 1)
        p = std::make_shared<Node>(*p);
    return *p;
}

Piece& mutPiece(Node& n)
{
    if (n.piece.use_count() > 1)
        n.piece = std::make_shared<Piece>(*n.piece);
    return *n.piece;
}

NodePtr makeNode(PiecePtr piece)
{
    auto node = std::make_shared<Node>();
    node->piece = std::move(piece);
    node->priority = nextPriority();
    update(*node);
    return node;
}

// A cut near `at` that keeps a surrogate pair in one piece, so that pieces can be read
// a code point at a time.
std::size_t cutNear(const char16_t* text, std::size_t size, std::size_t at)
{
    if (at > 0 && at < size && is_high_surrogate(text[at - 1]) && is_low_surrogate(text[at]))
        ++at;
    return at;
}

#ifdef __SSE2__
// Lanes of `units` within [low, high], as all ones.
__m128i inRange(__m128i units, char16_t low, char16_t high)
{
    // Unsigned through signed: the bias turns 0 into the least signed value.
    const __m128i bias = _mm_set1_epi16(std::int16_t(0x8000));
    const __m128i offset = _mm_xor_si128(_mm_sub_epi16(units, _mm_set1_epi16(std::int16_t(low))), bias);
    return _mm_cmplt_epi16(offset, _mm_set1_epi16(std::int16_t((high - low + 1) ^ 0x8000)));
}
#endif

// Finds the piece's breaks and counts its bytes (cp932::encoded_size_bound) in the same
// pass, while its units are at hand; true when it holds a CR as well.
bool findBreaks(Piece& piece)
{
    static thread_local std::vector<std::uint16_t> found;
    found.clear();
    const char16_t* text = piece.data();
    std::uint32_t i = 0;
    bool cr = false;
#ifdef __SSE2__
    // Eight units at a time. Each lane counts its units of one byte and of none as -1s; a
    // piece of 64 K units leaves at most 8 K in a lane.
    const __m128i breaks = _mm_set1_epi16(u'\n'), returns = _mm_set1_epi16(u'\r');
    const __m128i mark = _mm_set1_epi16(std::int16_t(cp932::kMarkCharacter));
    const __m128i not_ascii = _mm_set1_epi16(std::int16_t(0xFF80)), bias = _mm_set1_epi16(std::int16_t(0x8000));
    const __m128i below_surrogates = _mm_set1_epi16(std::int16_t(0xD7FF ^ 0x8000));
    const __m128i low_half = _mm_set1_epi16(std::int16_t(kFirstLowSurrogate));
    const __m128i selector_high = _mm_set1_epi16(std::int16_t(cp932::kSelectorHigh));
    const __m128i selector = _mm_set1_epi16(std::int16_t(cp932::kSelector1));
    __m128i seen_cr = _mm_setzero_si128(), ones = _mm_setzero_si128(), nones = _mm_setzero_si128();
    __m128i hiding = _mm_setzero_si128();
    for (; i + 8 <= piece.length; i += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i is_return = _mm_cmpeq_epi16(units, returns), is_break = _mm_cmpeq_epi16(units, breaks);
        seen_cr = _mm_or_si128(seen_cr, is_return);
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, not_ascii), _mm_setzero_si128());
        ones = _mm_add_epi16(ones, _mm_andnot_si128(_mm_or_si128(is_return, is_break), ascii));
        // The other units of one byte or none lie at U+D800 and above, which most text
        // never reaches.
        if (_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_xor_si128(units, bias), below_surrogates)) != 0) {
            ones = _mm_add_epi16(ones, _mm_or_si128(inRange(units, 0xFF61, 0xFF9F), _mm_cmpeq_epi16(units, mark)));
            nones = _mm_add_epi16(nones, _mm_or_si128(inRange(units, cp932::kSelector1, cp932::kSelector16),
                                                      inRange(units, 0xD800, 0xDFFF)));
            // As all_units_start_characters tells: a low half, a selector, U+DB40.
            hiding = _mm_or_si128(
                hiding, _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(std::int16_t(0xFC00))), low_half));
            hiding = _mm_or_si128(
                hiding, _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(std::int16_t(0xFFF0))), selector));
            hiding = _mm_or_si128(hiding, _mm_cmpeq_epi16(units, selector_high));
        }
        auto mask = unsigned(_mm_movemask_epi8(is_break));
        while (mask != 0) {
            found.push_back(std::uint16_t(i + unsigned(__builtin_ctz(mask)) / 2));
            mask &= mask - 1;
            mask &= mask - 1;
        }
    }
    cr = _mm_movemask_epi8(seen_cr) != 0;
    piece.may_hide = _mm_movemask_epi8(hiding) != 0;
    // Two bytes a unit, less the lanes' counts (negative, summed in 32 bits).
    const __m128i sums = _mm_madd_epi16(_mm_add_epi16(ones, _mm_add_epi16(nones, nones)), _mm_set1_epi16(1));
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    piece.bytes = std::uint64_t(2 * std::int64_t(i) + lanes[0] + lanes[1] + lanes[2] + lanes[3]);
#else
    piece.bytes = 0;
    piece.may_hide = false;
#endif
    piece.bytes += cp932::encoded_size_bound(piece.view().substr(i));
    piece.may_hide = piece.may_hide || !all_units_start_characters(piece.view().substr(i));
    for (; i < piece.length; ++i) {
        if (text[i] == u'\n')
            found.push_back(std::uint16_t(i));
        cr |= text[i] == u'\r';
    }
    piece.breaks.assign(found.begin(), found.end());
    return cr;
}

// A row holds one unit at least, so a line is guessed at no more rows than its units.
std::uint32_t guessFor(double units_per_row, std::size_t length)
{
    const double most = double(std::clamp<std::size_t>(length, 1, UINT32_MAX));
    return std::uint32_t(std::clamp(std::ceil(double(length) / units_per_row), 1.0, most));
}

}  // namespace

std::int64_t Piece::rowsAt(std::size_t index) const
{
    if (!rows.empty())
        return rows[index];
    if (guessed_at == 0)
        return 1;
    return index == 0 ? first_rows : guessFor(guessed_at, breaks[index] - breaks[index - 1] - 1u);
}

namespace {

// The rows as a list, before the piece's breaks or rows change.
void listRows(Piece& piece)
{
    if (!piece.rows.empty())
        return;
    std::vector<std::uint32_t> rows(piece.breaks.size());
    piece.rows_sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = std::uint32_t(piece.rowsAt(i));
        piece.rows_sum += rows[i];
    }
    piece.rows = std::move(rows);
    piece.guessed_at = 0;
}

// Guesses the rows of every line the piece's breaks end; `before` is how much of the
// first line lies in earlier pieces.
void guessPieceRows(Piece& piece, double units_per_row, std::uint32_t epoch, std::size_t before)
{
    piece.epoch = epoch;
    piece.rows.clear();
    piece.rows.shrink_to_fit();
    piece.rows_sum = 0;
    piece.guessed_at = 0;
    piece.first_rows = 1;
    if (epoch == 0 || piece.breaks.empty())
        return;
    piece.guessed_at = units_per_row;
    piece.first_rows = guessFor(units_per_row, before + piece.breaks[0]);
    piece.rows_sum = piece.first_rows;
    for (std::size_t i = 1; i < piece.breaks.size(); ++i)
        piece.rows_sum += guessFor(units_per_row, piece.breaks[i] - piece.breaks[i - 1] - 1u);
}

PiecePtr makePiece(std::shared_ptr<const void> holder, const char16_t* begin, std::size_t length, bool* cr = nullptr)
{
    auto piece = std::make_shared<Piece>();
    piece->holder = std::move(holder);
    piece->begin = begin;
    piece->length = std::uint32_t(length);
    bool has_cr = findBreaks(*piece);
    if (cr)
        *cr = has_cr;
    return piece;
}

// Both parts keep pointing into the same text.
std::pair<PiecePtr, PiecePtr> cutPiece(const Piece& piece, std::uint32_t at)
{
    auto first = std::make_shared<Piece>();
    auto second = std::make_shared<Piece>();
    first->holder = second->holder = piece.holder;
    first->begin = piece.begin;
    first->length = at;
    second->begin = piece.begin + at;
    second->length = piece.length - at;
    first->epoch = second->epoch = piece.epoch;
    first->may_hide = second->may_hide = piece.may_hide;
    first->bytes = bytesOfPart(piece, 0, at);
    second->bytes = piece.bytes - first->bytes;
    auto split = std::lower_bound(piece.breaks.begin(), piece.breaks.end(), at);
    std::size_t k = std::size_t(split - piece.breaks.begin());
    first->breaks.assign(piece.breaks.begin(), split);
    second->breaks.reserve(piece.breaks.size() - k);
    for (auto it = split; it != piece.breaks.end(); ++it)
        second->breaks.push_back(std::uint16_t(*it - at));
    if (!piece.rows.empty()) {
        first->rows.assign(piece.rows.begin(), piece.rows.begin() + std::ptrdiff_t(k));
        second->rows.assign(piece.rows.begin() + std::ptrdiff_t(k), piece.rows.end());
        for (std::uint32_t r : first->rows)
            first->rows_sum += r;
        second->rows_sum = piece.rows_sum - first->rows_sum;
    } else if (piece.guessed_at != 0) {
        // Each part keeps the guesses of its lines; the second's first line is the one cut.
        first->guessed_at = second->guessed_at = piece.guessed_at;
        first->first_rows = piece.first_rows;
        for (std::size_t i = 0; i < k; ++i)
            first->rows_sum += piece.rowsAt(i);
        if (k < piece.breaks.size())
            second->first_rows = std::uint32_t(piece.rowsAt(k));
        second->rows_sum = piece.rows_sum - first->rows_sum;
    }
    return {std::move(first), std::move(second)};
}

NodePtr merge(NodePtr a, NodePtr b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->priority > b->priority) {
        Node& n = mut(a);
        n.right = merge(std::move(n.right), std::move(b));
        update(n);
        return a;
    }
    Node& n = mut(b);
    n.left = merge(std::move(a), std::move(n.left));
    update(n);
    return b;
}

// The first `pos` units go to `left`, the rest to `right`.
void split(NodePtr t, std::uint64_t pos, NodePtr& left, NodePtr& right)
{
    if (!t) {
        left = right = nullptr;
        return;
    }
    std::uint64_t before = unitsOf(t->left);
    std::uint32_t length = t->piece->length;
    Node& n = mut(t);
    if (pos <= before) {
        split(std::move(n.left), pos, left, n.left);
        update(n);
        right = std::move(t);
    } else if (pos >= before + length) {
        split(std::move(n.right), pos - before - length, n.right, right);
        update(n);
        left = std::move(t);
    } else {
        auto [first, second] = cutPiece(*n.piece, std::uint32_t(pos - before));
        n.piece = std::move(first);
        NodePtr rest = std::move(n.right);
        update(n);
        left = std::move(t);
        right = merge(makeNode(std::move(second)), std::move(rest));
    }
}

// Builds a tree of the pieces in order in O(n): each node's parent is the nearest one
// before or after it with a higher priority (a Cartesian tree).
NodePtr build(std::vector<NodePtr>& nodes)
{
    std::vector<NodePtr> spine;
    for (NodePtr& node : nodes) {
        NodePtr popped;
        while (!spine.empty() && spine.back()->priority < node->priority) {
            update(*spine.back());
            popped = std::move(spine.back());
            spine.pop_back();
        }
        node->left = std::move(popped);
        if (!spine.empty())
            spine.back()->right = node;
        spine.push_back(std::move(node));
    }
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        update(**it);
    return spine.empty() ? nullptr : spine.front();
}

// Runs each(k) for every k below count, on a few threads at once when count is large:
// the work on pieces is bound by memory, which one core can't keep busy.
template <class Each>
void inParallel(std::size_t count, const Each& each)
{
    constexpr std::size_t kPiecesPerThread = 64;
    std::size_t threads = std::min<std::size_t>({count / kPiecesPerThread, 8, std::thread::hardware_concurrency()});
    auto part = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            each(k);
    };
    if (threads <= 1) {
        part(0, count);
        return;
    }
    // What a thread throws (memory running out) is thrown again here.
    std::vector<std::exception_ptr> failures(threads);
    auto share = [&](std::size_t t) {
        try {
            part(t * count / threads, (t + 1) * count / threads);
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    try {
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back(share, t);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    if (!failures[0])
        share(0);
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// Pieces over the text, with `cr` telling whether it holds a CR. A long text is read by a
// few threads at once, so a 50 MB paste takes a few milliseconds instead of twenty.
NodePtr buildFrom(const std::shared_ptr<const void>& holder, const char16_t* text, std::size_t size, bool* cr = nullptr)
{
    std::vector<std::size_t> cuts{0};
    while (cuts.back() < size)
        cuts.push_back(cutNear(text, size, std::min(size, cuts.back() + kPiece)));
    std::size_t count = cuts.size() - 1;
    std::vector<PiecePtr> pieces(count);
    std::vector<char> has_cr(count);
    inParallel(count, [&](std::size_t k) {
        bool found = false;
        pieces[k] = makePiece(holder, text + cuts[k], cuts[k + 1] - cuts[k], &found);
        has_cr[k] = found;
    });
    if (cr)
        *cr = std::find(has_cr.begin(), has_cr.end(), 1) != has_cr.end();
    std::vector<NodePtr> nodes;
    nodes.reserve(count);
    for (PiecePtr& piece : pieces)
        nodes.push_back(makeNode(std::move(piece)));
    return build(nodes);
}

NodePtr buildFrom(std::u16string text)
{
    auto holder = std::make_shared<const std::u16string>(std::move(text));
    return buildFrom(holder, holder->data(), holder->size());
}

// A string of the piece's own, holding exactly its text, to write to; the caller sets
// `begin` again after writing.
std::u16string& ownText(Piece& piece, std::size_t extra)
{
    if (!piece.own || piece.holder.use_count() > 1 || piece.begin != piece.own->data() ||
        piece.length != piece.own->size()) {
        auto own = std::make_shared<std::u16string>();
        own->reserve(piece.length + extra);
        own->assign(piece.view());
        piece.own = own.get();
        piece.begin = own->data();
        piece.holder = std::move(own);
    }
    return *piece.own;
}

template <class Visit>
void forEachNode(NodePtr& t, Visit& visit)
{
    if (!t)
        return;
    Node& n = mut(t);
    forEachNode(n.left, visit);
    visit(n);
    forEachNode(n.right, visit);
    update(n);
}

void readNode(const Node* n, std::uint64_t base, std::uint64_t from, std::uint64_t to,
              const std::function<void(std::u16string_view)>& out)
{
    while (n) {
        std::uint64_t start = base + unitsOf(n->left);
        if (from < start)
            readNode(n->left.get(), base, from, to, out);
        std::uint64_t end = start + n->piece->length;
        if (from < end && to > start) {
            std::uint64_t a = std::max(from, start), b = std::min(to, end);
            out(n->piece->view().substr(std::size_t(a - start), std::size_t(b - a)));
        }
        if (to <= end)
            return;
        base = end;
        n = n->right.get();
    }
}

// Hands each piece under [from, to) to `visit` with the part of it in the range.
template <class Visit>
void visitPieces(const Node* n, std::uint64_t base, std::uint64_t from, std::uint64_t to, Visit& visit)
{
    while (n) {
        std::uint64_t start = base + unitsOf(n->left);
        if (from < start)
            visitPieces(n->left.get(), base, from, to, visit);
        std::uint64_t end = start + n->piece->length;
        if (from < end && to > start)
            visit(*n->piece, std::uint32_t(std::max(from, start) - start), std::uint32_t(std::min(to, end) - start));
        if (to <= end)
            return;
        base = end;
        n = n->right.get();
    }
}

// The piece that holds the k-th break (counting from 1) and the break's index in it,
// with the units and rows of all the text before the piece.
struct BreakAt {
    const Node* node;
    std::size_t index;
    std::uint64_t units_before = 0;
    std::int64_t rows_before = 0;
};

BreakAt findBreak(const Node* n, std::size_t k)
{
    BreakAt at{n, 0};
    while (true) {
        std::uint64_t left_breaks = breaksOf(n->left);
        if (k <= left_breaks) {
            n = n->left.get();
            continue;
        }
        k -= std::size_t(left_breaks);
        at.units_before += unitsOf(n->left);
        at.rows_before += rowsOf(n->left);
        const Piece& piece = *n->piece;
        if (k <= piece.breaks.size()) {
            at.node = n;
            at.index = k - 1;
            return at;
        }
        k -= piece.breaks.size();
        at.units_before += piece.length;
        at.rows_before += piece.rowCount();
        n = n->right.get();
    }
}

}  // namespace

TextTree::TextTree() = default;
TextTree::~TextTree() = default;
TextTree::TextTree(const TextTree&) = default;
TextTree::TextTree(TextTree&&) noexcept = default;
TextTree& TextTree::operator=(const TextTree&) = default;
TextTree& TextTree::operator=(TextTree&&) noexcept = default;

TextTree::TextTree(std::u16string text)
{
    // The decoder reserves room for one unit per byte but touches only what it writes,
    // so the rest costs no memory and the text is kept as it comes, without a copy.
    root_ = buildFrom(std::move(text));
}

TextTree::TextTree(std::shared_ptr<const void> holder, const char16_t* text, std::size_t size)
{
    root_ = buildFrom(holder, text, size);
}

TextTree TextTree::fromOutside(const std::shared_ptr<const void>& holder, const char16_t* text, std::size_t size)
{
    TextTree tree;
    bool cr = false;
    tree.root_ = buildFrom(holder, text, size, &cr);
    if (!cr)
        return tree;
    std::u16string lines;
    lines.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == u'\r') {
            lines.push_back(u'\n');
            if (i + 1 < size && text[i + 1] == u'\n')
                ++i;
        } else {
            lines.push_back(text[i]);
        }
    }
    return TextTree(std::move(lines));
}

std::size_t TextTree::size() const
{
    return std::size_t(unitsOf(root_));
}

std::uint64_t TextTree::encodedSize() const
{
    return bytesOf(root_);
}

std::u16string TextTree::text() const
{
    std::u16string out;
    out.reserve(size());
    read(0, size(), [&](std::u16string_view piece) { out.append(piece); });
    return out;
}

char16_t TextTree::at(std::size_t pos) const
{
    assert(pos < size());
    const Node* n = root_.get();
    while (true) {
        std::uint64_t before = unitsOf(n->left);
        if (pos < before) {
            n = n->left.get();
            continue;
        }
        pos -= std::size_t(before);
        if (pos < n->piece->length)
            return n->piece->data()[pos];
        pos -= n->piece->length;
        n = n->right.get();
    }
}

std::u16string TextTree::slice(std::size_t pos, std::size_t length) const
{
    std::u16string out;
    if (pos >= size() || length == 0)
        return out;
    length = std::min(length, size() - pos);
    out.reserve(length);
    read(pos, pos + length, [&](std::u16string_view piece) { out.append(piece); });
    return out;
}

void TextTree::read(std::size_t from, std::size_t to, const std::function<void(std::u16string_view)>& piece) const
{
    to = std::min(to, size());
    if (from < to)
        readNode(root_.get(), 0, from, to, piece);
}

void TextTree::readStarts(std::size_t from, std::size_t to, const std::function<void(std::size_t, bool)>& run) const
{
    to = std::min(to, size());
    if (from >= to)
        return;
    auto each = [&](const Piece& piece, std::uint32_t a, std::uint32_t b) { run(b - a, !piece.may_hide); };
    visitPieces(root_.get(), 0, from, to, each);
}

std::size_t TextTree::lineCount() const
{
    return std::size_t(breaksOf(root_)) + 1;
}

std::size_t TextTree::breakPosition(std::size_t k) const
{
    assert(k >= 1 && k <= breaksOf(root_));
    BreakAt at = findBreak(root_.get(), k);
    return std::size_t(at.units_before + at.node->piece->breaks[at.index]);
}

std::size_t TextTree::lineStart(std::size_t line) const
{
    return line == 0 ? 0 : breakPosition(line) + 1;
}

std::size_t TextTree::lineEnd(std::size_t line) const
{
    return line + 1 < lineCount() ? breakPosition(line + 1) : size();
}

std::size_t TextTree::lineOf(std::size_t pos) const
{
    // The breaks before pos.
    const Node* n = root_.get();
    std::uint64_t lines = 0;
    while (n) {
        std::uint64_t before = unitsOf(n->left);
        if (pos <= before) {
            n = n->left.get();
            continue;
        }
        lines += breaksOf(n->left);
        pos -= std::size_t(before);
        const auto& breaks = n->piece->breaks;
        if (pos <= n->piece->length) {
            lines += std::uint64_t(std::lower_bound(breaks.begin(), breaks.end(), pos) - breaks.begin());
            break;
        }
        lines += breaks.size();
        pos -= n->piece->length;
        n = n->right.get();
    }
    return std::size_t(lines);
}

std::size_t TextTree::height() const
{
    auto below = [](const Node* n, auto& self) -> std::size_t {
        return n ? 1 + std::max(self(n->left.get(), self), self(n->right.get(), self)) : 0;
    };
    return below(root_.get(), below);
}

std::size_t TextTree::longestLine() const
{
    std::size_t best = 0, best_length = 0, line = 0, length = 0;
    auto visit = [&](const Node& n, auto& self) -> void {
        if (n.left)
            self(*n.left, self);
        const Piece& piece = *n.piece;
        std::size_t line_start = 0;
        for (std::uint16_t at : piece.breaks) {
            length += at - line_start;
            if (length > best_length) {
                best = line;
                best_length = length;
            }
            ++line;
            length = 0;
            line_start = std::size_t(at) + 1;
        }
        length += piece.length - line_start;
        if (n.right)
            self(*n.right, self);
    };
    if (root_)
        visit(*root_, visit);
    return length > best_length ? line : best;
}

void TextTree::insert(std::size_t pos, std::u16string_view text)
{
    assert(pos <= size());
    if (text.empty())
        return;
    if (text.size() <= kSmallEdit) {
        insertSmall(pos, text);
        return;
    }
    NodePtr tree = buildFrom(std::u16string(text));
    if (epoch_ != 0)
        guessRowsIn(tree);
    insertTree(pos, std::move(tree));
}

void TextTree::insert(std::size_t pos, const TextTree& text)
{
    assert(pos <= size());
    if (text.size() <= kSmallEdit) {
        // Small pieces are written into the piece at pos rather than kept apart, so that
        // undoing and redoing typing does not leave the text in splinters.
        if (!text.empty())
            insertSmall(pos, text.text());
        return;
    }
    insertTree(pos, adopt(text.root_));
}

void TextTree::insertTree(std::size_t pos, NodePtr tree)
{
    NodePtr left, right;
    split(std::move(root_), pos, left, right);
    root_ = merge(merge(std::move(left), std::move(tree)), std::move(right));
}

TextTree::NodePtr TextTree::adopt(const NodePtr& tree) const
{
    // New nodes with priorities of their own: shared ones bring the priorities they had, so
    // one text pasted again and again would bring equal ones and the tree would grow into
    // a list. The pieces stay shared. Pieces from another tree may carry rows of another
    // guess, or none; most often, as when undo brings back what it took, they are this
    // tree's own and are kept as they are.
    std::vector<NodePtr> nodes;
    std::size_t before = 0;
    auto visit = [&](const Node* n, auto& self) -> void {
        if (!n)
            return;
        self(n->left.get(), self);
        PiecePtr piece = n->piece;
        if (piece->epoch != epoch_) {
            piece = std::make_shared<Piece>(*piece);
            guessPieceRows(*piece, units_per_row_, epoch_, before);
        }
        before = piece->breaks.empty() ? before + piece->length : piece->length - piece->breaks.back() - 1;
        nodes.push_back(makeNode(std::move(piece)));
        self(n->right.get(), self);
    };
    visit(tree.get(), visit);
    return build(nodes);
}

void TextTree::insertSmall(std::size_t pos, std::u16string_view text)
{
    if (!root_) {
        auto own = std::make_shared<std::u16string>(text);
        auto piece = makePiece(own, own->data(), own->size());
        piece->own = own.get();
        guessPieceRows(*piece, units_per_row_, epoch_, 0);
        root_ = makeNode(std::move(piece));
        return;
    }
    // Into the piece that holds the unit before pos, so typing at a piece's end grows it.
    std::size_t piece_start = 0;
    std::uint32_t grown = 0;
    auto descend = [&](auto& self, NodePtr& t, std::size_t at) -> void {
        Node& n = mut(t);
        std::uint64_t before = unitsOf(n.left);
        if (n.left && at <= before) {
            self(self, n.left, at);
        } else if (at - before <= n.piece->length) {
            std::size_t k = at - std::size_t(before);
            piece_start = pos - k;
            Piece& piece = mutPiece(n);
            // Guesses worked out from the breaks would change with them.
            if (epoch_ != 0 && (piece.guessed_at != 0 || text.find(u'\n') != text.npos))
                listRows(piece);
            std::u16string& own = ownText(piece, text.size() + kSmallEdit);
            own.insert(k, text);
            piece.bytes += cp932::encoded_size_bound(text);
            piece.may_hide = piece.may_hide || !all_units_start_characters(text);
            piece.begin = own.data();
            piece.length += std::uint32_t(text.size());
            auto first_after = std::lower_bound(piece.breaks.begin(), piece.breaks.end(), k);
            std::size_t index = std::size_t(first_after - piece.breaks.begin());
            for (auto it = first_after; it != piece.breaks.end(); ++it)
                *it = std::uint16_t(*it + text.size());
            std::vector<std::uint16_t> added;
            for (std::size_t i = 0; i < text.size(); ++i)
                if (text[i] == u'\n')
                    added.push_back(std::uint16_t(k + i));
            piece.breaks.insert(piece.breaks.begin() + std::ptrdiff_t(index), added.begin(), added.end());
            if (epoch_ == 0) {
                // Untracked, every line is one row; rows of an earlier guess go.
                guessPieceRows(piece, 0, 0, 0);
            } else if (!added.empty()) {
                // The view sets the rows of the lines it edited; lines wholly inside the
                // new text are guessed here. A piece of an older guess stays one, to be
                // guessed again as a whole when reached.
                std::vector<std::uint32_t> rows;
                std::size_t line_start = index == 0 ? 0 : std::size_t(piece.breaks[index - 1]) + 1;
                for (std::uint16_t b : added) {
                    rows.push_back(guessFor(units_per_row_, b - line_start));
                    piece.rows_sum += rows.back();
                    line_start = std::size_t(b) + 1;
                }
                piece.rows.insert(piece.rows.begin() + std::ptrdiff_t(index), rows.begin(), rows.end());
            }
            grown = piece.length;
        } else {
            self(self, n.right, at - std::size_t(before) - n.piece->length);
        }
        update(n);
    };
    descend(descend, root_, pos);
    if (grown > kPieceMax)
        cutLongPiece(piece_start + grown / 2);
}

void TextTree::cutLongPiece(std::size_t pos)
{
    std::size_t cut = pos;
    if (cut > 0 && cut < size() && is_high_surrogate(at(cut - 1)) && is_low_surrogate(at(cut)))
        ++cut;
    NodePtr left, right;
    split(std::move(root_), cut, left, right);
    root_ = merge(std::move(left), std::move(right));
}

void TextTree::remove(std::size_t pos, std::size_t length)
{
    assert(pos + length <= size());
    if (length == 0)
        return;
    // Within one piece, the piece is edited in place; otherwise the range is cut out.
    bool in_piece = false;
    {
        const Node* n = root_.get();
        std::size_t at = pos;
        while (n) {
            std::uint64_t before = unitsOf(n->left);
            if (at + length <= before) {
                n = n->left.get();
            } else if (at < before) {
                break;
            } else if (at - before + length <= n->piece->length) {
                in_piece = true;
                break;
            } else if (at - before >= n->piece->length) {
                at -= std::size_t(before) + n->piece->length;
                n = n->right.get();
            } else {
                break;
            }
        }
    }
    if (!in_piece) {
        NodePtr left, middle, right;
        split(std::move(root_), pos, left, middle);
        split(std::move(middle), length, middle, right);
        root_ = merge(std::move(left), std::move(right));
        return;
    }
    auto descend = [&](auto& self, NodePtr& t, std::size_t at) -> void {
        Node& n = mut(t);
        std::uint64_t before = unitsOf(n.left);
        if (at + length <= before) {
            self(self, n.left, at);
        } else if (at >= before + n.piece->length) {
            self(self, n.right, at - std::size_t(before) - n.piece->length);
        } else {
            std::size_t k = at - std::size_t(before);
            if (length == n.piece->length) {
                t = merge(std::move(n.left), std::move(n.right));
                return;
            }
            Piece& piece = mutPiece(n);
            if (epoch_ == 0)
                guessPieceRows(piece, 0, 0, 0);
            else if (piece.guessed_at != 0)
                listRows(piece);
            std::u16string& own = ownText(piece, 0);
            piece.bytes -= cp932::encoded_size_bound(std::u16string_view(own).substr(k, length));
            own.erase(k, length);
            piece.begin = own.data();
            piece.length -= std::uint32_t(length);
            auto first = std::lower_bound(piece.breaks.begin(), piece.breaks.end(), k);
            auto last = std::lower_bound(first, piece.breaks.end(), k + length);
            for (auto it = last; it != piece.breaks.end(); ++it)
                *it = std::uint16_t(*it - length);
            if (!piece.rows.empty()) {
                auto from = piece.rows.begin() + (first - piece.breaks.begin());
                auto to = piece.rows.begin() + (last - piece.breaks.begin());
                for (auto it = from; it != to; ++it)
                    piece.rows_sum -= *it;
                piece.rows.erase(from, to);
            }
            piece.breaks.erase(first, last);
        }
        update(n);
    };
    descend(descend, root_, pos);
}

TextTree TextTree::copy(std::size_t pos, std::size_t length) const
{
    assert(pos + length <= size());
    // The copy tracks rows as this tree does, so the rows its pieces carry keep matching
    // their breaks while it is edited; its last line, when cut short, is guessed again.
    TextTree out;
    out.units_per_row_ = units_per_row_;
    out.epoch_ = epoch_;
    if (length <= kSmallEdit) {
        if (length > 0)
            out.insertSmall(0, slice(pos, length));
    } else {
        NodePtr left, middle, right;
        split(root_, pos, left, middle);
        split(std::move(middle), length, middle, right);
        out.root_ = std::move(middle);
    }
    out.last_rows_ = pos + length == size() ? last_rows_ : out.guessRows(out.lineLength(out.lineCount() - 1));
    return out;
}

// Ranges shorter than this are copied: a piece of its own would cost more than their text.
constexpr std::size_t kShareAtLeast = 1024;

TextTree::Builder::Builder(const TextTree& like) : units_per_row_(like.units_per_row_), epoch_(like.epoch_) {}

TextTree::Builder::~Builder() = default;

void TextTree::Builder::append(std::u16string_view text)
{
    size_ += text.size();
    while (!text.empty()) {
        if (!own_) {
            own_ = std::make_shared<std::u16string>();
            own_->reserve(kPiece);
        }
        std::size_t take = std::min(text.size(), kPiece - own_->size());
        // A surrogate pair stays in one piece.
        if (take > 0 && take < text.size() && is_high_surrogate(text[take - 1]) && is_low_surrogate(text[take]))
            --take;
        own_->append(text.substr(0, take));
        text.remove_prefix(take);
        if (own_->size() + 1 >= kPiece)
            flush();
    }
}

void TextTree::Builder::append(const TextTree& tree, std::size_t from, std::size_t to)
{
    to = std::min(to, tree.size());
    if (from >= to)
        return;
    if (to - from < kShareAtLeast) {
        tree.read(from, to, [&](std::u16string_view piece) { append(piece); });
        return;
    }
    flush();
    size_ += to - from;
    auto share = [&](const Piece& piece, std::uint32_t a, std::uint32_t b) {
        auto part = std::make_shared<Piece>();
        part->holder = piece.holder;
        part->begin = piece.begin + a;
        part->length = b - a;
        part->bytes = bytesOfPart(piece, a, b);
        part->may_hide = piece.may_hide;
        auto first = std::lower_bound(piece.breaks.begin(), piece.breaks.end(), a);
        auto last = std::lower_bound(first, piece.breaks.end(), b);
        part->breaks.reserve(std::size_t(last - first));
        for (auto it = first; it != last; ++it)
            part->breaks.push_back(std::uint16_t(*it - a));
        add(std::move(part));
    };
    visitPieces(tree.root_.get(), 0, from, to, share);
}

void TextTree::Builder::flush()
{
    if (!own_ || own_->empty())
        return;
    std::shared_ptr<std::u16string> own = std::move(own_);
    auto piece = makePiece(own, own->data(), own->size());
    piece->own = own.get();
    add(std::move(piece));
}

void TextTree::Builder::add(std::shared_ptr<Piece> piece)
{
    guessPieceRows(*piece, units_per_row_, epoch_, line_so_far_);
    line_so_far_ = piece->breaks.empty() ? line_so_far_ + piece->length : piece->length - piece->breaks.back() - 1;
    nodes_.push_back(makeNode(std::move(piece)));
}

TextTree TextTree::Builder::finish()
{
    flush();
    TextTree out;
    out.units_per_row_ = units_per_row_;
    out.epoch_ = epoch_;
    out.root_ = build(nodes_);
    out.last_rows_ = out.guessRows(line_so_far_);
    nodes_.clear();
    size_ = line_so_far_ = 0;
    return out;
}

void TextTree::trackRows(double units_per_row)
{
    const bool tracked = epoch_ != 0;
    units_per_row_ = std::max(units_per_row, 1e-9);
    epoch_ = nextEpoch();
    // At a new width the lines keep the rows they had, each piece guessed again when a
    // walk first reaches it, so a resize costs what is shown rather than every line.
    if (!tracked)
        guessRowsIn(root_);
    last_rows_ = guessRows(lineLength(lineCount() - 1));
}

void TextTree::guessRowsIn(NodePtr& tree) const
{
    // The pieces in order with the part of their first line before them, guessed on a few
    // threads, then the sums made again.
    std::vector<std::pair<Piece*, std::size_t>> pieces;
    std::size_t before = 0;
    auto collect = [&](Node& n) {
        Piece& piece = mutPiece(n);
        pieces.emplace_back(&piece, before);
        before = piece.breaks.empty() ? before + piece.length : piece.length - piece.breaks.back() - 1;
    };
    forEachNode(tree, collect);
    inParallel(pieces.size(),
               [&](std::size_t k) { guessPieceRows(*pieces[k].first, units_per_row_, epoch_, pieces[k].second); });
    auto sum = [](Node&) {};
    forEachNode(tree, sum);
}

void TextTree::untrackRows()
{
    // The pieces keep what they had, which no one reads until rows are tracked again and
    // every piece is guessed anew.
    units_per_row_ = 0;
    epoch_ = 0;
    last_rows_ = 1;
}

void TextTree::freshen(std::size_t k) const
{
    if (epoch_ == 0 || k == 0 || k > breaksOf(root_))
        return;
    BreakAt at = findBreak(root_.get(), k);
    if (at.node->piece->epoch == epoch_)
        return;
    // The part of the piece's first line that lies in earlier pieces.
    const std::size_t first = k - at.index;
    const std::size_t line_start = first == 1 ? 0 : breakPosition(first - 1) + 1;
    const std::size_t before = std::size_t(at.units_before) - line_start;
    auto descend = [&](auto& self, NodePtr& t, std::size_t k) -> void {
        Node& n = mut(t);
        std::uint64_t left_breaks = breaksOf(n.left);
        if (k <= left_breaks)
            self(self, n.left, k);
        else if (k - left_breaks <= n.piece->breaks.size())
            guessPieceRows(mutPiece(n), units_per_row_, epoch_, before);
        else
            self(self, n.right, k - std::size_t(left_breaks) - n.piece->breaks.size());
        update(n);
    };
    descend(descend, root_, k);
}

std::int64_t TextTree::guessRows(std::size_t length) const
{
    return epoch_ == 0 ? 1 : guessFor(units_per_row_, length);
}

std::int64_t TextTree::rows(std::size_t line) const
{
    if (epoch_ == 0)
        return 1;
    if (line + 1 >= lineCount())
        return last_rows_;
    freshen(line + 1);
    BreakAt at = findBreak(root_.get(), line + 1);
    return at.node->piece->rowsAt(at.index);
}

void TextTree::setRows(std::size_t line, std::int64_t rows)
{
    if (epoch_ == 0)
        return;
    auto count = std::uint32_t(std::clamp<std::int64_t>(rows, 1, UINT32_MAX));
    if (line + 1 >= lineCount()) {
        last_rows_ = count;
        return;
    }
    if (this->rows(line) == count)
        return;
    auto descend = [&](auto& self, NodePtr& t, std::size_t k) -> void {
        Node& n = mut(t);
        std::uint64_t left_breaks = breaksOf(n.left);
        if (k <= left_breaks) {
            self(self, n.left, k);
        } else if (k - left_breaks <= n.piece->breaks.size()) {
            Piece& piece = mutPiece(n);
            listRows(piece);
            std::uint32_t& slot = piece.rows[k - std::size_t(left_breaks) - 1];
            piece.rows_sum += std::int64_t(count) - std::int64_t(slot);
            slot = count;
        } else {
            self(self, n.right, k - std::size_t(left_breaks) - n.piece->breaks.size());
        }
        update(n);
    };
    descend(descend, root_, line + 1);
}

std::int64_t TextTree::rowsBefore(std::size_t line) const
{
    if (epoch_ == 0)
        return std::int64_t(line);
    if (line == 0)
        return 0;
    // The rows of the lines that the first `line` breaks end.
    freshen(line);
    BreakAt at = findBreak(root_.get(), line);
    const Piece& piece = *at.node->piece;
    std::int64_t rows = at.rows_before;
    for (std::size_t i = 0; i <= at.index; ++i)
        rows += piece.rowsAt(i);
    return rows;
}

std::int64_t TextTree::totalRows() const
{
    return epoch_ == 0 ? std::int64_t(lineCount()) : rowsOf(root_) + last_rows_;
}

std::size_t TextTree::lineOfRow(std::int64_t row, std::int64_t* row_in_line) const
{
    row = std::max<std::int64_t>(row, 0);
    std::int64_t above_last = epoch_ == 0 ? std::int64_t(lineCount()) - 1 : rowsOf(root_);
    if (row >= above_last) {
        *row_in_line = std::min(row - above_last, (epoch_ == 0 ? 1 : last_rows_) - 1);
        return lineCount() - 1;
    }
    if (epoch_ == 0) {
        *row_in_line = 0;
        return std::size_t(row);
    }
    std::size_t lines = 0;
    const Node* n = root_.get();
    while (true) {
        std::int64_t left_rows = rowsOf(n->left);
        if (row < left_rows) {
            n = n->left.get();
            continue;
        }
        row -= left_rows;
        lines += std::size_t(breaksOf(n->left));
        const Piece& piece = *n->piece;
        if (row < piece.rowCount()) {
            for (std::size_t i = 0;; ++i) {
                if (row < piece.rowsAt(i)) {
                    *row_in_line = row;
                    return lines + i;
                }
                row -= piece.rowsAt(i);
            }
        }
        row -= piece.rowCount();
        lines += piece.breaks.size();
        n = n->right.get();
    }
}

}  // namespace porlak::memo
