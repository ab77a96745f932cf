#pragma once

#include "codec/cp932_bytes.h"

#include <string>

namespace porlak {

// Which bytes of a code page start a two-byte character: code page 932's lead bytes, or
// none for a single-byte code page.
class CodePage {
public:
    static constexpr CodePage cp932() { return CodePage(true); }
    static constexpr CodePage single_byte() { return CodePage(false); }

    constexpr bool is_lead_byte(unsigned char b) const { return double_byte_ && cp932::is_lead_byte(b); }

private:
    explicit constexpr CodePage(bool double_byte) : double_byte_(double_byte) {}
    bool double_byte_;
};

// The plain model of what the decoder does to line breaks in the same pass as it decodes;
// the tests and the fuzzer check the decoder against it. porlak itself never calls it.
//
// Every line break becomes CR LF: a lone CR or a lone LF is widened, CR LF stays.
// A lead byte of the code page is copied with the byte after it, which is then no
// line break. Returns the input itself when nothing needs changing.
std::string normalise_line_breaks(std::string bytes, CodePage code_page = CodePage::cp932());

}  // namespace porlak
