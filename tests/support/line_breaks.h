#pragma once

#include "codec/code_page.h"

#include <string>

namespace porlak {

// The plain model of what the decoder does to line breaks in the same pass as it decodes;
// the tests and the fuzzer check the decoder against it. porlak itself never calls it.
//
// Every line break becomes CR LF: a lone CR or a lone LF is widened, CR LF stays.
// A lead byte of the code page is copied with the byte after it, which is then no
// line break. Returns the input itself when nothing needs changing.
std::string normalise_line_breaks(std::string bytes, CodePage code_page = kSystemCodePage);

}  // namespace porlak
