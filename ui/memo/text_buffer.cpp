/*
 * Stores the text as a list of chunks, with the start of each chunk and of each line in sorted
 * lists that are searched by halves. Chunks begin as views into original_ and are copied by
 * makeOwned just before an edit changes them. insert and remove change the chunks first, then
 * renumber chunk starts from the first one touched, then patch the line starts without rescanning
 * the text. There is at least one chunk and one line, even in an empty text, and a chunk is empty
 * only when the whole text is.
 */
#include "text_buffer.h"

#include <algorithm>
#include <cassert>

namespace porlak::memo {
namespace {

// Large enough that a 256 MB text needs only a few thousand chunks, small enough that
// copying one on its first edit, or inserting into it, stays well under a millisecond.
constexpr std::size_t kChunkSize = std::size_t(1) << 16;

}  // namespace

std::u16string& TextBuffer::Chunk::makeOwned()
{
    if (!owned) {
        // The copy has to come before shared is cleared, since it reads through it.
        own.assign(shared, shared_size);
        owned = true;
        shared = nullptr;
        shared_size = 0;
    }
    return own;
}

TextBuffer::TextBuffer()
{
    // Gives an empty buffer its one chunk and its line start at 0, which the searches rely on.
    assign(std::u16string());
}

void TextBuffer::assign(std::u16string text)
{
    chunks_.clear();
    line_starts_.clear();
    // The decoder reserves room for one unit per byte but touches only what it writes,
    // so the rest costs no memory and the text is kept as it comes, without a copy.
    original_ = std::make_unique<std::u16string>(std::move(text));
    // The chunks must point into the string where it now lives, not into the parameter it was
    // moved from. Being on the heap, it keeps its address when the buffer itself is moved or
    // swapped, even if the text is short enough to be stored inside the string object.
    const std::u16string& all = *original_;
    size_ = all.size();

    for (std::size_t at = 0; at < size_; at += kChunkSize) {
        Chunk chunk;
        chunk.shared = all.data() + at;
        chunk.shared_size = std::min(kChunkSize, size_ - at);
        chunks_.push_back(std::move(chunk));
    }
    // insert needs a chunk to write into, even at position 0 of an empty text.
    if (chunks_.empty())
        chunks_.emplace_back();
    restartChunks(0);

    line_starts_.push_back(0);
    const char16_t* data = all.data();
    for (std::size_t i = 0; i < size_; ++i)
        if (data[i] == u'\n')
            line_starts_.push_back(std::uint32_t(i + 1));
    line_starts_.shrink_to_fit();
}

std::u16string TextBuffer::text() const
{
    std::u16string out;
    out.reserve(size_);
    for (const Chunk& chunk : chunks_)
        out.append(chunk.view());
    return out;
}

std::size_t TextBuffer::lineEnd(std::size_t line) const
{
    return line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : size_;
}

std::size_t TextBuffer::lineOf(std::size_t pos) const
{
    auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), std::uint32_t(pos));
    return std::size_t(it - line_starts_.begin()) - 1;
}

std::size_t TextBuffer::longestLine() const
{
    std::size_t best = 0, best_length = 0;
    // Works from the line starts alone and reads no text, but visits every line.
    for (std::size_t line = 0; line < line_starts_.size(); ++line) {
        std::size_t length = lineLength(line);
        if (length > best_length) {
            best = line;
            best_length = length;
        }
    }
    return best;
}

std::size_t TextBuffer::chunkOf(std::size_t pos) const
{
    // The end of the text falls in the last chunk, though no unit is there to read.
    auto it = std::upper_bound(chunk_starts_.begin(), chunk_starts_.end(), pos);
    return std::size_t(it - chunk_starts_.begin()) - 1;
}

void TextBuffer::restartChunks(std::size_t from)
{
    chunk_starts_.resize(chunks_.size());
    // Entries before from are taken as right, so from must not be past the first chunk that
    // changed.
    std::size_t at = from == 0 ? 0 : chunk_starts_[from - 1] + chunks_[from - 1].size();
    for (std::size_t i = from; i < chunks_.size(); ++i) {
        chunk_starts_[i] = at;
        at += chunks_[i].size();
    }
}

char16_t TextBuffer::at(std::size_t pos) const
{
    assert(pos < size_);
    std::size_t k = chunkOf(pos);
    return chunks_[k].view()[pos - chunk_starts_[k]];
}

std::u16string TextBuffer::slice(std::size_t pos, std::size_t length) const
{
    std::u16string out;
    if (pos >= size_ || length == 0)
        return out;
    length = std::min(length, size_ - pos);
    out.reserve(length);
    for (std::size_t k = chunkOf(pos); out.size() < length && k < chunks_.size(); ++k) {
        std::u16string_view piece = chunks_[k].view();
        // Zero for each chunk after the first. With chunks starting at 0 and 65536, slice(65534,
        // 4) takes 2 units at offset 65534, then 2 at offset 0.
        std::size_t offset = pos + out.size() - chunk_starts_[k];
        out.append(piece.substr(offset, length - out.size()));
    }
    return out;
}

void TextBuffer::insert(std::size_t pos, std::u16string_view text)
{
    assert(pos <= size_);
    if (text.empty())
        return;

    // A position between two chunks goes to the one before it, so typing at the end of
    // a chunk grows that chunk rather than the next.
    std::size_t k = pos == 0 ? 0 : chunkOf(pos - 1);
    std::u16string& own = chunks_[k].makeOwned();
    own.insert(pos - chunk_starts_[k], text);
    if (own.size() > 2 * kChunkSize) {
        // Splitting only beyond twice the chunk size leaves full pieces room to grow before they
        // split again; 131073 units become pieces of 65536, 65536 and 1. The pieces are complete
        // before the erase below, which ends the life of the string own refers to.
        std::vector<Chunk> pieces;
        for (std::size_t at = 0; at < own.size(); at += kChunkSize) {
            Chunk piece;
            piece.owned = true;
            piece.own = own.substr(at, kChunkSize);
            pieces.push_back(std::move(piece));
        }
        chunks_.erase(chunks_.begin() + std::ptrdiff_t(k));
        chunks_.insert(chunks_.begin() + std::ptrdiff_t(k), std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
    }
    size_ += text.size();
    restartChunks(k);

    // The line starts are still the old ones here. A line starting exactly at pos keeps its start,
    // and the new text becomes its beginning.
    std::size_t line = lineOf(pos);
    auto shift = std::uint32_t(text.size());
    for (std::size_t i = line + 1; i < line_starts_.size(); ++i)
        line_starts_[i] += shift;
    std::vector<std::uint32_t> added;
    // text is read again after the chunks have changed, so it must not point into them. Inserting
    // "x\n" at 3 in "ab\ncd" adds 5 to the starts 0 and 3; the added starts lie after pos and
    // before the shifted ones, so the list stays sorted.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n')
            added.push_back(std::uint32_t(pos + i + 1));
    line_starts_.insert(line_starts_.begin() + std::ptrdiff_t(line + 1), added.begin(), added.end());
}

void TextBuffer::remove(std::size_t pos, std::size_t length)
{
    assert(pos + length <= size_);
    if (length == 0)
        return;

    std::size_t first = chunkOf(pos);
    std::size_t end = pos + length;
    std::size_t k = first;
    // Positions in this loop are those before the removal, so chunk_starts_ is left unshifted
    // until restartChunks.
    while (k < chunks_.size() && chunk_starts_[k] < end) {
        std::size_t start = chunk_starts_[k];
        std::size_t chunk_size = chunks_[k].size();
        std::size_t from = std::max(pos, start) - start;
        std::size_t to = std::min(end, start + chunk_size) - start;
        if (from == 0 && to == chunk_size) {
            chunks_.erase(chunks_.begin() + std::ptrdiff_t(k));
            // Erased along with the chunk to keep both lists in step; k stays, as the next chunk
            // has moved into its place.
            chunk_starts_.erase(chunk_starts_.begin() + std::ptrdiff_t(k));
            continue;
        }
        chunks_[k].makeOwned().erase(from, to - from);
        ++k;
    }
    if (chunks_.empty())
        chunks_.emplace_back();
    size_ -= length;
    restartChunks(std::min(first, chunks_.size() - 1));

    // Lines that started inside the removed range are gone; later ones move up.
    auto begin = std::upper_bound(line_starts_.begin(), line_starts_.end(), std::uint32_t(pos));
    // A line starting exactly at end goes too, because its break was the last unit removed, while
    // one starting at pos stays. Removing the unit at 2 from "ab\ncd\nef" turns the starts 0, 3, 6
    // into 0, 5.
    auto stop = std::upper_bound(begin, line_starts_.end(), std::uint32_t(end));
    auto shift = std::uint32_t(length);
    for (auto it = stop; it != line_starts_.end(); ++it)
        *it -= shift;
    line_starts_.erase(begin, stop);
}

}  // namespace porlak::memo
