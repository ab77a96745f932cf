#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace porlak::memo {

// Offsets in the memo's text (UTF-16 units) against offsets in the text as it looks
// (shown characters, see codec/shown_text.h), both ways, for assistive technology.
// The text is read only in pieces, through the reader; the index keeps the number of
// shown characters per block of the text, so an answer reads about one block and an
// edit recounts the blocks it touched. The index is built on the first question. A count
// reads the text in place and needs the exact rules only in blocks that hold units which
// may start no shown character, and not at all where the text tells without reading that
// none does; a long count is shared among all cores.
class ShownTextIndex {
public:
    // Hands units [from, to) of the text to piece in order, a piece at a time. A long count
    // calls it from several threads at once; the text does not change meanwhile.
    using Reader =
        std::function<void(std::size_t from, std::size_t to, const std::function<void(std::u16string_view)>& piece)>;

    // Hands the lengths of consecutive runs of units [from, to) to run in order, each with
    // whether every unit of it starts a shown character (all_units_start_characters),
    // known without reading them: a text that keeps this per piece is counted mostly
    // without being read, as when undo brings back a huge text.
    using Starts =
        std::function<void(std::size_t from, std::size_t to, const std::function<void(std::size_t, bool)>& run)>;

    static constexpr std::size_t kBlock = std::size_t(1) << 14;

    explicit ShownTextIndex(Reader reader, std::size_t block = kBlock, Starts starts = nullptr);

    // The text is now another one of size units.
    void reset(std::size_t size);
    // removed units at pos were replaced by inserted ones.
    void replaced(std::size_t pos, std::size_t removed, std::size_t inserted);

    // How many characters the shown text has.
    std::size_t size() const;
    // How many shown characters come before pos (a position inside a carrier counts
    // the carrier).
    std::size_t shownOffset(std::size_t pos) const;
    // Where the shown character at offset starts, or the end of the text: never inside a
    // carrier or a surrogate pair.
    std::size_t position(std::size_t offset) const;
    // The shown text of units [from, to) of the text.
    std::u16string textOfUnits(std::size_t from, std::size_t to) const;
    // The shown text of shown characters [from, to).
    std::u16string textOfCharacters(std::size_t from, std::size_t to) const;

private:
    struct Piece;
    Piece read(std::size_t from, std::size_t to) const;
    void build() const;
    std::size_t blockOf(std::size_t pos) const;
    void recount(std::size_t first_block, std::size_t old_blocks, std::size_t from, std::size_t to) const;
    std::vector<std::size_t> count(std::size_t from, std::size_t to) const;
    void countRun(std::size_t from, std::size_t to, std::size_t* counts) const;
    void countByReading(std::size_t from, std::size_t to, std::size_t* counts) const;

    Reader reader_;
    Starts known_starts_;
    std::size_t block_;
    std::size_t size_ = 0;
    // Built by the first question, so a question changes them.
    mutable bool built_ = false;
    // Block k covers units [starts_[k], starts_[k + 1]) and holds shown characters
    // [shown_starts_[k], shown_starts_[k + 1]); both end with the totals.
    mutable std::vector<std::size_t> starts_;
    mutable std::vector<std::size_t> shown_starts_;
};

}  // namespace porlak::memo
