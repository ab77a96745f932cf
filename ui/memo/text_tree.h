#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace porlak::memo {

// The memo's text: UTF-16 code units with U+000A between lines, in a balanced tree of
// pieces (a treap ordered by position). Every node carries the code units, line breaks,
// encoded bytes and screen rows of its subtree, so an insert, a removal, finding a line,
// the line of a position and the line of a row each take O(log n) steps, however long the
// text or its lines, and the bytes of any text or copy are known at once.
//
// Trees share their nodes and pieces: a copy of any range takes O(log n) steps and copies
// no text; a piece is copied only when one of its sharers writes to it (at most one
// piece's worth). That is what lets undo keep a removed 100 MB selection, and the primary
// selection hold what was selected, for nothing.
//
// Rows: while rows are tracked, each line carries how many screen rows it takes: a guess
// from its length until the view sets the real count. Untracked, each line is one row.
// After a change of width, lines keep the rows they had until a walk reaches them (asking
// a line's rows or the rows before it), which guesses their piece again; the sums are at
// all times those of what the lines carry.
class TextTree {
public:
    TextTree();
    // Keeps the string as it is; the pieces point into it.
    explicit TextTree(std::u16string text);
    // Points into text that `holder` keeps alive, such as a string of another library.
    TextTree(std::shared_ptr<const void> holder, const char16_t* text, std::size_t size);
    // Text from outside the memo (the clipboard, a drop, an input method) may end lines
    // with CR LF or CR, which become U+000A; text without CR is kept in place like above.
    static TextTree fromOutside(const std::shared_ptr<const void>& holder, const char16_t* text, std::size_t size);
    ~TextTree();
    TextTree(const TextTree&);
    TextTree(TextTree&&) noexcept;
    TextTree& operator=(const TextTree&);
    TextTree& operator=(TextTree&&) noexcept;

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The bytes the text takes in its file, cp932::encoded_size_bound of it; O(1).
    std::uint64_t encodedSize() const;
    std::u16string text() const;
    char16_t at(std::size_t pos) const;
    std::u16string slice(std::size_t pos, std::size_t length) const;
    // Hands the text of [from, to) to `piece` in order, a piece at a time, without copying.
    void read(std::size_t from, std::size_t to, const std::function<void(std::u16string_view)>& piece) const;
    // Hands the lengths of the pieces under [from, to) to `run` in order, each with whether
    // every unit of its piece starts a shown character (all_units_start_characters of
    // codec/shown_text.h), known without reading the text; false only means it may not.
    void readStarts(std::size_t from, std::size_t to,
                    const std::function<void(std::size_t length, bool all_start)>& run) const;

    std::size_t lineCount() const;
    std::size_t lineStart(std::size_t line) const;
    // Where the line's break is, or the end of the text for the last line.
    std::size_t lineEnd(std::size_t line) const;
    std::size_t lineLength(std::size_t line) const { return lineEnd(line) - lineStart(line); }
    std::size_t lineOf(std::size_t pos) const;
    // The longest line in code units (the first of several equally long ones); O(lines).
    std::size_t longestLine() const;

    void insert(std::size_t pos, std::u16string_view text);
    // Shares the other tree's pieces (a tree made of a string keeps that string) in new
    // nodes, one for each of its pieces, so no sequence of inserts unbalances the tree.
    void insert(std::size_t pos, const TextTree& text);
    void remove(std::size_t pos, std::size_t length);
    // The text of the range as a tree of its own, sharing this one's pieces.
    TextTree copy(std::size_t pos, std::size_t length) const;

    // Tracks rows, every line guessed at ceil(length / units_per_row) rows (at least one):
    // at once, O(lines), when rows were not tracked; otherwise as walks reach the lines,
    // O(log n) now. Lines inserted later are guessed the same way.
    void trackRows(double units_per_row);
    // Every line is one row again; O(1).
    void untrackRows();
    // The units a row was guessed to hold, or 0 while rows are not tracked.
    double unitsPerRow() const { return units_per_row_; }
    std::int64_t rows(std::size_t line) const;
    void setRows(std::size_t line, std::int64_t rows);
    // The guess for a line of this many units.
    std::int64_t guessRows(std::size_t length) const;
    std::int64_t rowsBefore(std::size_t line) const;
    std::int64_t totalRows() const;
    // The line that holds row `row` (the last line for rows past the end) and the row
    // within it (clamped to the line's rows).
    std::size_t lineOfRow(std::int64_t row, std::int64_t* row_in_line) const;

    // The nodes on the longest path down from the root, for tests of the balance; O(n).
    std::size_t height() const;

    struct Node;
    struct Piece;

    // Makes a text in one pass, in order, out of new text, which it copies, and ranges of
    // other trees, whose pieces it shares when the range is long enough to be worth a
    // piece. Its lines get rows guessed as `like` guesses them, so the text goes into
    // `like` without another pass. Each step costs what it adds; the tree is made in O(n).
    class Builder {
    public:
        explicit Builder(const TextTree& like);
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        void append(std::u16string_view text);
        void append(const TextTree& tree, std::size_t from, std::size_t to);
        std::size_t size() const { return size_; }
        TextTree finish();

    private:
        void flush();
        void add(std::shared_ptr<Piece> piece);

        double units_per_row_;
        std::uint32_t epoch_;
        std::vector<std::shared_ptr<Node>> nodes_;
        std::shared_ptr<std::u16string> own_;
        std::size_t size_ = 0;
        // How much of the last line lies in the pieces added so far.
        std::size_t line_so_far_ = 0;
    };

private:
    using NodePtr = std::shared_ptr<Node>;

    std::size_t breakPosition(std::size_t k) const;
    void insertSmall(std::size_t pos, std::u16string_view text);
    void insertTree(std::size_t pos, NodePtr tree);
    // The tree's pieces in new nodes of this tree's, with this tree's rows.
    NodePtr adopt(const NodePtr& tree) const;
    // Guesses the rows of every line of the tree as this one guesses them.
    void guessRowsIn(NodePtr& tree) const;
    void cutLongPiece(std::size_t pos);
    // Guesses again the rows of the piece that holds the k-th break when they belong to
    // another guess; that changes no text, which is why readers may call it.
    void freshen(std::size_t k) const;

    mutable NodePtr root_;
    // The last line has no break to carry its rows.
    std::int64_t last_rows_ = 1;
    double units_per_row_ = 0;
    // Which guess the pieces' rows belong to; 0 while rows are not tracked.
    std::uint32_t epoch_ = 0;
};

}  // namespace porlak::memo
