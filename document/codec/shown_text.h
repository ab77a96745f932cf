#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text as it looks. The codec's carriers end in selectors that show nothing: the
// one after the replacement mark that names its byte, and the one after a character
// that picks another code of it (see cp932.h). The shown text leaves exactly those
// selectors out, so a mark is the mark alone and a duplicate code its character alone;
// every other character, a stray selector too, stays. Shown offsets count characters
// (code points), the way assistive technology counts them.
namespace porlak {

// The shown text of text[from, to). The units just around the range decide whether a
// selector at its edge belongs to a carrier.
std::u16string shown_text(std::u16string_view text, std::size_t from, std::size_t to);
inline std::u16string shown_text(std::u16string_view text)
{
    return shown_text(text, 0, text.size());
}

// Offsets in a long text (UTF-16 units) against offsets in its shown text, both ways.
// The text is read only in pieces, through the reader; the index keeps the number of
// shown characters per block of the text, so an answer reads about one block and an
// edit recounts the blocks it touched. The index is built on the first question.
class ShownText {
public:
    // Returns length units of the text from pos.
    using Reader = std::function<std::u16string(std::size_t pos, std::size_t length)>;

    explicit ShownText(Reader reader, std::size_t block = std::size_t(1) << 14);

    // The text is now another one of size units.
    void reset(std::size_t size);
    // removed units at pos were replaced by inserted ones.
    void replaced(std::size_t pos, std::size_t removed, std::size_t inserted);

    // How many characters the shown text has.
    std::size_t size();
    // How many shown characters come before pos (a position inside a carrier counts
    // the carrier).
    std::size_t shownOffset(std::size_t pos);
    // Where the shown character at offset starts, or the end of the text: never inside a
    // carrier or a surrogate pair.
    std::size_t position(std::size_t offset);
    // The shown text of units [from, to).
    std::u16string text(std::size_t from, std::size_t to) const;
    // The shown text of characters [from, to).
    std::u16string shownText(std::size_t from, std::size_t to);

private:
    struct Piece;
    Piece read(std::size_t from, std::size_t to) const;
    void build();
    std::size_t blockOf(std::size_t pos) const;
    void recount(std::size_t first_block, std::size_t old_blocks, std::size_t from, std::size_t to);

    Reader reader_;
    std::size_t block_;
    std::size_t size_ = 0;
    bool built_ = false;
    // Block k covers units [starts_[k], starts_[k + 1]) and holds shown characters
    // [shown_starts_[k], shown_starts_[k + 1]); both end with the totals.
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> shown_starts_;
};

}  // namespace porlak
