// libFuzzer target: every byte string survives decode and encode, decoding agrees with
// the line-break normalisation, and every loop the processor can run gives the same result
// as the portable one.
#include "cp932.h"
#include "cp932_paths.h"
#include "line_breaks.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using porlak::cp932::Path;

bool same(const std::variant<std::string, porlak::cp932::EncodeError>& a,
          const std::variant<std::string, porlak::cp932::EncodeError>& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* bytes = std::get_if<std::string>(&a))
        return *bytes == std::get<std::string>(b);
    const auto& x = std::get<porlak::cp932::EncodeError>(a);
    const auto& y = std::get<porlak::cp932::EncodeError>(b);
    return x.character == y.character && x.line == y.line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<Path> paths = porlak::cp932::available_paths();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string normal = porlak::normalise_line_breaks(bytes);
    if (porlak::normalise_line_breaks(normal) != normal)
        std::abort();
    std::u16string text = porlak::cp932::decode(bytes, Path::portable);
    if (text != porlak::cp932::decode(normal, Path::portable))
        std::abort();
    // Arbitrary text must either encode or fail cleanly, never crash.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    const auto units_encoded = porlak::cp932::encode(units, Path::portable);
    for (Path path : paths) {
        if (porlak::cp932::decode(bytes, path) != text)
            std::abort();
        auto back = porlak::cp932::encode(text, path);
        if (!std::holds_alternative<std::string>(back) || std::get<std::string>(back) != normal)
            std::abort();
        if (!same(porlak::cp932::encode(units, path), units_encoded))
            std::abort();
    }
    return 0;
}
