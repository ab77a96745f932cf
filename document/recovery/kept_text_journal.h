#pragma once

#include "failure.h"
#include "recovery/file_stamp.h"
#include "recovery/text_source.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace porlak {

// A recovery copy on disk is two files: a base, the text as it was when the copy began,
// and a journal of the edits made to it since, each appended as it comes. The journal
// opens with a header that says what the base holds and whose text it is. Every part ends
// with a checksum, so a journal cut short by a crash gives back its edits up to the last
// whole one. Numbers are in the machine's own order: a copy is read back where it was
// written.

// What the base holds.
enum class BaseKind : std::uint8_t {
    // A copy of the file's bytes, which decode to the text as a load does.
    FileBytes = 1,
    // The text's UTF-16 code units.
    Units = 2,
};

struct JournalHeader {
    BaseKind base = BaseKind::Units;
    // The base's length in bytes.
    std::uint64_t base_size = 0;
    // The file the text belongs to; empty for a text typed before any file was loaded.
    std::filesystem::path file;
    // The file as it was when its text was last loaded or saved.
    std::optional<FileStamp> stamp;
};

std::string encode_header(const JournalHeader& header);
// One edit: at pos, `removed` units gave way to `inserted`.
void append_edit(std::string& journal, std::uint64_t pos, std::uint64_t removed, const TextSource& inserted);

// The text a recovery copy keeps, read from its journal and its base.
struct KeptText {
    JournalHeader header;
    std::u16string text;
};
Result<KeptText> read_kept_text(const std::filesystem::path& journal, const std::filesystem::path& base);

}  // namespace porlak
