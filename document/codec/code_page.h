#pragma once

namespace porlak {

// The one property of the system's ANSI code page that line-break handling needs:
// which bytes start a two-byte character. A single-byte code page has none.
class CodePage {
public:
    static constexpr CodePage cp932() { return CodePage(true); }
    static constexpr CodePage single_byte() { return CodePage(false); }

    constexpr bool is_lead_byte(unsigned char b) const
    {
        return double_byte_ && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
    }

private:
    explicit constexpr CodePage(bool double_byte) : double_byte_(double_byte) {}
    bool double_byte_;
};

// porlak is made for Japanese text and reads no environment: the code page is fixed.
inline constexpr CodePage kSystemCodePage = CodePage::cp932();

}  // namespace porlak
