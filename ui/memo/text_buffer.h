#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace porlak::memo {

// The memo's whole text as UTF-16 with U+000A between lines, held once.
//
// A loaded text is kept as it came and cut into chunks that only point into it; a chunk
// gets its own copy the first time an edit touches it, so loading copies nothing and an
// edit moves at most one chunk's worth of characters. Line starts are indexed for the
// whole text (4 bytes a line), so finding a line or the line of a position is a binary
// search. Positions count UTF-16 code units; a text beyond 2^32 units is not supported.
class TextBuffer {
public:
    TextBuffer();

    void assign(std::u16string text);
    std::u16string text() const;

    std::size_t size() const { return size_; }
    std::size_t lineCount() const { return line_starts_.size(); }
    std::size_t lineStart(std::size_t line) const { return line_starts_[line]; }
    // Where the line's break is, or the end of the text for the last line.
    std::size_t lineEnd(std::size_t line) const;
    std::size_t lineLength(std::size_t line) const { return lineEnd(line) - lineStart(line); }
    std::size_t lineOf(std::size_t pos) const;
    // The longest line in code units (the first of several equally long ones).
    std::size_t longestLine() const;

    char16_t at(std::size_t pos) const;
    std::u16string slice(std::size_t pos, std::size_t length) const;

    void insert(std::size_t pos, std::u16string_view text);
    void remove(std::size_t pos, std::size_t length);

private:
    struct Chunk {
        const char16_t* shared = nullptr;
        std::size_t shared_size = 0;
        std::u16string own;
        bool owned = false;
        std::u16string_view view() const
        {
            return owned ? std::u16string_view(own) : std::u16string_view(shared, shared_size);
        }
        std::size_t size() const { return owned ? own.size() : shared_size; }
        std::u16string& makeOwned();
    };

    std::size_t chunkOf(std::size_t pos) const;
    void restartChunks(std::size_t from);

    std::unique_ptr<std::u16string> original_;
    std::vector<Chunk> chunks_;
    std::vector<std::size_t> chunk_starts_;
    std::vector<std::uint32_t> line_starts_;
    std::size_t size_ = 0;
};

}  // namespace porlak::memo
