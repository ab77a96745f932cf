#pragma once

#include "codec/chunk_threads.h"
#include "codec/cp932.h"
#include "failure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// Whether bytes written for a text load back as that text.
//
// The codec writes a replacement mark as the byte it names and a duplicate selector as
// its character's other code wherever they stand, so an edit next to a mark, or a mark
// pasted from elsewhere, can give bytes that load as something else: a lone lead byte
// joins the character typed after it. A save must write only bytes that load as what the
// memo shows.
namespace porlak::cp932 {

struct RoundTripError {
    std::size_t line;    // counted from 1
    std::string reason;  // what is wrong, naming the line
};

// Checks that decode(bytes), where bytes == encode(text), gives back text exactly, but
// for line breaks (CR LF and a lone CR load as U+000A) and the characters that load as
// the code page's own character for their code (U+301C as U+FF5E, U+00A5 as U+005C, and
// so on): ok() when it does, else the first place where it does not, named. Decodes a
// block at a time, so it needs little memory beyond its arguments; a big text is checked
// on all cores at once.
BasicStatus<RoundTripError> check_round_trip(std::u16string_view text, std::string_view bytes);

// The same for a text held in pieces, read as one text (a piece may end anywhere); bytes
// are what encode(pieces) wrote.
BasicStatus<RoundTripError> check_round_trip(std::span<const std::u16string_view> pieces, std::string_view bytes);

// Why a text can't be saved: a character that has no code, or bytes that would not load
// back as the text.
using SaveRefusal = std::variant<EncodeError, RoundTripError>;

// What a save writes for a text held in pieces, made a chunk at a time, so that a big text's
// bytes are never all held at once: each chunk's size is counted first, then every chunk is
// encoded and checked, and then encoded again as it is written, each into a small buffer of
// its thread's. The pieces must outlive it.
class SavedBytes {
public:
    explicit SavedBytes(std::span<const std::u16string_view> pieces);
    // Cut into chunks of about split.chunk units, on split.threads threads.
    SavedBytes(std::span<const std::u16string_view> pieces, Split split);
    ~SavedBytes();
    SavedBytes(const SavedBytes&) = delete;
    SavedBytes& operator=(const SavedBytes&) = delete;

    // The size of the bytes, for a text that can be written.
    std::uint64_t size() const;
    // ok() when encode(pieces) gives bytes and check_round_trip passes on them, else what
    // the first of the two finds.
    BasicStatus<SaveRefusal> check() const;
    // Bytes [from, to) of a text that passed the check, a chunk's part of them at a time, each
    // handed to put(part, offset of its first byte) on one of many threads. Returns the first
    // error that put returns, 0 when none; after one, the chunks not yet begun are left out.
    int write(std::uint64_t from, std::uint64_t to,
              const std::function<int(std::string_view part, std::uint64_t offset)>& put) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
}  // namespace porlak::cp932
