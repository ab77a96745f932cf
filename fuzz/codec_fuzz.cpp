// libFuzzer target: every byte string survives decode and encode, decoding agrees with
// the line-break normalisation, and every loop the processor can run gives the same result
// as the portable one; a decoded text edited anywhere (characters, marks and selectors
// inserted, units deleted) is either refused by the save's round-trip check or loads back
// as itself.
#include "as_loaded.h"
#include "codec/cp932.h"
#include "codec/cp932_paths.h"
#include "codec/round_trip.h"
#include "codec/utf16.h"
#include "line_breaks.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using porlak::append_code_point;
using porlak::cp932::decode;
using porlak::cp932::encode;
using porlak::cp932::Path;
using porlak::testing::as_loaded;

using Encoded = porlak::Result<std::string, porlak::cp932::EncodeError>;

bool same(const Encoded& a, const Encoded& b)
{
    if (a.ok() != b.ok())
        return false;
    if (a.ok())
        return a.value() == b.value();
    return a.failure().character == b.failure().character && a.failure().line == b.failure().line;
}

// Every path decodes the bytes and encodes the units as the portable loop does.
void check_paths(std::string_view bytes, std::u16string_view units)
{
    static const std::vector<Path> paths = porlak::cp932::available_paths();
    const std::u16string text = decode(bytes, Path::portable);
    const auto units_encoded = encode(units, Path::portable);
    for (Path path : paths)
        if (decode(bytes, path) != text || !same(encode(units, path), units_encoded))
            std::abort();
}

// An edit from three bytes of input: what, where, and a value.
void apply_edit(std::u16string& text, const std::uint8_t* op)
{
    static const char16_t kCharacters[] = {u'a',      u'O',      u'@',      u' ',      u'\n',     u'\r',     u'\u3042',
                                           u'\uFF10', u'\u2252', u'\uFF71', u'\u301C', u'\u00A5', u'\uFFFD', u'\u7E8A'};
    const std::size_t at = text.empty() ? 0 : op[1] % (text.size() + 1);
    std::u16string piece;
    switch (op[0] % 4) {
    case 0:
        if (at < text.size())
            text.erase(at, std::min<std::size_t>(op[2] % 3 + 1, text.size() - at));
        return;
    case 1:
        piece = porlak::cp932::kMarkCharacter;
        append_code_point(piece, porlak::cp932::variation_selector(op[2] + 1));
        break;
    case 2:
        piece = kCharacters[op[2] % std::size(kCharacters)];
        break;
    case 3:
        append_code_point(piece, porlak::cp932::variation_selector(op[2] + 1));
        break;
    }
    text.insert(at, piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string normal = porlak::normalise_line_breaks(bytes);
    if (porlak::normalise_line_breaks(normal) != normal)
        std::abort();
    std::u16string text = decode(bytes);
    if (text != decode(normal))
        std::abort();
    auto back = encode(text);
    if (!back.ok() || back.value() != normal)
        std::abort();
    if (!porlak::cp932::check_round_trip(text, normal).ok())
        std::abort();
    // Arbitrary text must either encode or fail cleanly, never crash.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    (void)encode(units);
    check_paths(bytes, units);
    check_paths(bytes, text);

    // The first byte counts the edits; each takes three bytes from the end, and what is
    // left between is the file.
    if (size == 0)
        return 0;
    const std::size_t edits = std::min<std::size_t>(data[0] % 8, (size - 1) / 3);
    const std::size_t file_end = size - 3 * edits;
    std::u16string edited = decode(std::string_view(reinterpret_cast<const char*>(data) + 1, file_end - 1));
    for (std::size_t k = 0; k < edits; ++k)
        apply_edit(edited, data + file_end + 3 * k);
    auto written = encode(edited);
    if (written.ok()) {
        const bool loads_back = decode(written.value()) == as_loaded(edited);
        if (porlak::cp932::check_round_trip(edited, written.value()).ok() != loads_back)
            std::abort();
    }
    return 0;
}
