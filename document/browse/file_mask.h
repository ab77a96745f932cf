#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace porlak {

// A file list mask such as "*.txt;*.rtf;*.htm": patterns split at ';', each with the
// wildcards '*' (any run of bytes) and '?' (one byte), matched without regard to the
// case of ASCII letters. Names are bytes and need not be valid UTF-8.
//
// A pattern ending in a three-letter extension also takes names whose extension is
// longer and begins with it ("*.htm" takes "page.html"), as the file lists on the
// window's home platform did through the files' short names.
class FileMask {
public:
    explicit FileMask(std::string_view mask);

    bool matches(std::string_view name) const;
    const std::vector<std::string>& patterns() const { return patterns_; }

private:
    std::vector<std::string> patterns_;
};

inline constexpr std::string_view kTextFileMask = "*.txt;*.rtf;*.htm";

}  // namespace porlak
