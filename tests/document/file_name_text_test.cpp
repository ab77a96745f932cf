/*
 * Checks that file_name_text turns a name's raw bytes, UTF-8 or Shift-JIS, into displayable
 * UTF-16.
 */
#include "codec/file_name_text.h"

#include "codec/cp932.h"

#include <gtest/gtest.h>

namespace porlak {
namespace {

TEST(FileNameText, ShowsUtf8AndShiftJisNamesReadably)
{
    // ED A0 80 would encode a surrogate, which UTF-8 forbids, so it is read as Shift-JIS: ED A0
    // gives U+605D, 80 a mark.
    const std::pair<std::string, std::u16string> cases[] = {
        {"plain.txt", u"plain.txt"},
        {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt", u"\u30C6\u30B9\u30C8.txt"},
        {"\x83\x65\x83\x58\x83\x67.txt", u"\u30C6\u30B9\u30C8.txt"},
        {"line\nbreak.txt", u"line\u240Abreak.txt"},
        {"\xFF.txt", u"\uFFFD\U000E01EF.txt"},
        {"\xED\xA0\x80.txt", u"\u605D\U000E01EF\uFFFD\U000E0170.txt"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(file_name_text(bytes), text) << bytes;
}

}  // namespace
}  // namespace porlak
