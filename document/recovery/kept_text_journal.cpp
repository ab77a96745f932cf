/*
 * Stores unsaved text as a journal of edits against a base copy, and rebuilds the text from the
 * two. A journal is a header followed by edit records, each closed by a checksum of its own bytes;
 * the writing functions fill a string and leave storing it to the caller. Reading demands a whole
 * header, loads the base in the form the header names, then replays the edits in order on a text
 * with a movable gap. A bad header or base is a failure, while a bad edit just ends the replay and
 * keeps what was rebuilt before it.
 */
#include "recovery/kept_text_journal.h"

#include "files/text_file.h"
#include "memo_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace porlak {

namespace {

constexpr std::string_view kMagic = "porlak-unsaved-1";

// FNV-1a: enough to tell a whole part from one cut short or left half written.
class Checksum {
public:
    void add(std::string_view bytes)
    {
        // Unsigned, because a negative char would be widened with its high bits set and change the
        // sum.
        for (unsigned char byte : bytes)
            sum_ = (sum_ ^ byte) * 16777619u;
    }
    std::uint32_t value() const { return sum_; }

private:
    std::uint32_t sum_ = 2166136261u;
};

// Writes the value as it lies in memory, so the reader needs the same byte order and the same type
// width.
template <class T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Call it once the part that begins at `from` is complete: the sum runs to the string's present
// end.
void put_checksum(std::string& out, std::size_t from)
{
    Checksum sum;
    sum.add(std::string_view(out).substr(from));
    put(out, sum.value());
}

// Reads the journal's parts in order; every read fails past its end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    template <class T>
    bool get(T& value)
    {
        if (bytes_.size() - at_ < sizeof value)
            return false;
        // Copied, since a value may lie at an address not aligned for its type.
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool take(std::size_t size, std::string_view& part)
    {
        // The subtraction can't wrap, as at_ never passes the end; at_ + size could, with a huge
        // size from a damaged journal.
        if (bytes_.size() - at_ < size)
            return false;
        part = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    // The bytes read since `from` end with their checksum.
    bool checked(std::size_t from)
    {
        // Summed before get moves at_, because the stored checksum is not part of its own sum.
        Checksum sum;
        sum.add(bytes_.substr(from, at_ - from));
        std::uint32_t stored = 0;
        return get(stored) && stored == sum.value();
    }
    std::size_t at() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The text with a gap at the last edit: edits near one another, as typing makes them,
// move only the units between them.
class GapText {
public:
    // The gap starts empty at the end of the text; the first insertion makes room.
    explicit GapText(std::u16string text) : units_(std::move(text)), gap_start_(units_.size()), gap_end_(units_.size())
    {
    }

    std::size_t size() const { return units_.size() - (gap_end_ - gap_start_); }

    // The caller must keep pos and removed within size(); nothing is checked here. With "abcdef"
    // and a gap of 4 at its end, replacing 1 unit at 2 by "XY" moves "cdef" behind the gap, widens
    // the gap over "c" and copies "XY" in, leaving "abXYdef".
    void replace(std::size_t pos, std::size_t removed, std::u16string_view inserted)
    {
        if (gap_end_ - gap_start_ < inserted.size())
            grow(inserted.size());
        if (pos < gap_start_) {
            const std::size_t moved = gap_start_ - pos;
            // memmove, because the two ranges overlap when more units move than the gap is wide.
            std::memmove(&units_[gap_end_ - moved], &units_[pos], moved * sizeof(char16_t));
            gap_start_ = pos;
            gap_end_ -= moved;
        } else if (pos > gap_start_) {
            const std::size_t moved = pos - gap_start_;
            std::memmove(&units_[gap_start_], &units_[gap_end_], moved * sizeof(char16_t));
            gap_start_ += moved;
            gap_end_ += moved;
        }
        // Removed units are not moved: the gap swallows them.
        gap_end_ += removed;
        std::copy(inserted.begin(), inserted.end(), units_.begin() + std::ptrdiff_t(gap_start_));
        gap_start_ += inserted.size();
    }

    std::u16string take()
    {
        units_.erase(gap_start_, gap_end_ - gap_start_);
        return std::move(units_);
    }

private:
    void grow(std::size_t needed)
    {
        const std::size_t gap = gap_end_ - gap_start_;
        // Needs `needed` to be larger than the gap, or the subtraction wraps. Growing by half the
        // text makes regrowth rare: one unit typed into 100000 adds 50000, into 100 it adds 4096.
        const std::size_t added = std::max(needed - gap, std::max<std::size_t>(size() / 2, 4096));
        units_.insert(gap_end_, added, u'\0');
        gap_end_ += added;
    }

    std::u16string units_;
    std::size_t gap_start_, gap_end_;
};

Result<std::u16string> read_base(const JournalHeader& header, const std::filesystem::path& base)
{
    if (header.base == BaseKind::FileBytes) {
        Result<std::string> bytes = read_file(base, std::numeric_limits<std::uintmax_t>::max());
        if (!bytes.ok())
            return bytes.failure();
        // The decoder reports no failure, so a copy cut short would otherwise pass as a shorter
        // text.
        if (bytes.value().size() != header.base_size)
            return Failure{base, "the copy of the file is incomplete"};
        // Reads the file a second time, now decoded and held to the memo's capacity.
        return load_memo_text(base);
    }
    Result<std::string> bytes = read_file(base, std::numeric_limits<std::uintmax_t>::max());
    if (!bytes.ok())
        return bytes.failure();
    // base_size counts bytes, two to a unit: 10 bytes are 5 units.
    if (bytes.value().size() != header.base_size || header.base_size % 2 != 0)
        return Failure{base, "the copy of the text is incomplete"};
    std::u16string text(header.base_size / 2, u'\0');
    std::memcpy(text.data(), bytes.value().data(), header.base_size);
    return text;
}

}  // namespace

std::string encode_header(const JournalHeader& header)
{
    std::string out(kMagic);
    put(out, header.base);
    put(out, header.base_size);
    put(out, std::uint8_t(header.stamp.has_value()));
    const FileStamp stamp = header.stamp.value_or(FileStamp{});
    // Written as zeros when there is no stamp, so the fields after them stay at the same offsets.
    for (std::int64_t field : {stamp.device, stamp.inode, stamp.size, stamp.seconds, stamp.nanoseconds})
        put(out, field);
    const std::string& file = header.file.native();
    put(out, std::uint32_t(file.size()));
    out += file;
    put_checksum(out, 0);
    return out;
}

// pos and removed count units in the text as the earlier edits left it, so records must be
// appended in the order the edits were made.
void append_edit(std::string& journal, std::uint64_t pos, std::uint64_t removed, const TextSource& inserted)
{
    const std::size_t from = journal.size();
    put(journal, pos);
    put(journal, removed);
    put(journal, std::uint64_t(inserted.size()));
    // The count is already written, so the pieces must add up to it, or the reader looks for the
    // checksum in the wrong place.
    inserted.read([&](std::u16string_view piece) {
        journal.append(reinterpret_cast<const char*>(piece.data()), piece.size() * sizeof(char16_t));
    });
    put_checksum(journal, from);
}

Result<KeptText> read_kept_text(const std::filesystem::path& journal, const std::filesystem::path& base)
{
    Result<std::string> bytes = read_file(journal, std::numeric_limits<std::uintmax_t>::max());
    if (!bytes.ok())
        return bytes.failure();
    Reader in(bytes.value());
    KeptText kept;
    std::string_view magic, file;
    std::uint8_t has_stamp = 0;
    FileStamp stamp;
    std::uint32_t file_size = 0;
    // The reads must mirror encode_header field by field. The base kind is raw bytes from the
    // file, so it is tested before anything relies on it.
    const bool whole = in.take(kMagic.size(), magic) && magic == kMagic && in.get(kept.header.base) &&
                       in.get(kept.header.base_size) && in.get(has_stamp) && in.get(stamp.device) &&
                       in.get(stamp.inode) && in.get(stamp.size) && in.get(stamp.seconds) &&
                       in.get(stamp.nanoseconds) && in.get(file_size) && in.take(file_size, file) && in.checked(0) &&
                       (kept.header.base == BaseKind::FileBytes || kept.header.base == BaseKind::Units);
    if (!whole)
        return Failure{journal, "the copy is damaged"};
    kept.header.file = std::string(file);
    if (has_stamp)
        kept.header.stamp = stamp;
    Result<std::u16string> text = read_base(kept.header, base);
    if (!text.ok())
        return text.failure();
    GapText edited(std::move(text.value()));
    // Edits are given back up to the first one that is not whole: a crash cut it short.
    for (;;) {
        const std::size_t from = in.at();
        std::uint64_t pos = 0, removed = 0, count = 0;
        std::string_view units;
        // The limit on count comes before the doubling: with a 64-bit size, 2^63 * 2 would wrap to
        // 0 and the take would succeed.
        if (!in.get(pos) || !in.get(removed) || !in.get(count) || count > (SIZE_MAX / 2) ||
            !in.take(count * 2, units) || !in.checked(from))
            break;
        // A whole record may still not fit this text. Testing pos first keeps the subtraction from
        // wrapping, and both tests give replace the bounds it relies on.
        if (pos > edited.size() || removed > edited.size() - pos)
            break;
        std::u16string inserted(count, u'\0');
        std::memcpy(inserted.data(), units.data(), units.size());
        edited.replace(pos, removed, inserted);
    }
    kept.text = edited.take();
    return kept;
}

}  // namespace porlak
