// libFuzzer target: every byte string survives decode and encode, and decoding agrees
// with the line-break normalisation.
#include "cp932.h"
#include "line_breaks.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string normal = porlak::normalise_line_breaks(bytes);
    if (porlak::normalise_line_breaks(normal) != normal)
        std::abort();
    std::u16string text = porlak::cp932::decode(bytes);
    if (text != porlak::cp932::decode(normal))
        std::abort();
    auto back = porlak::cp932::encode(text);
    if (!std::holds_alternative<std::string>(back) || std::get<std::string>(back) != normal)
        std::abort();
    // Arbitrary text must either encode or fail cleanly, never crash.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    (void)porlak::cp932::encode(units);
    return 0;
}
