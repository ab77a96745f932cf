/*
 * Tests names against a semicolon-separated list of wildcard patterns. The constructor splits the
 * mask once, and matches tries the patterns in order until one fits the whole name; with no
 * patterns, nothing matches. Case is ignored for ASCII letters only.
 */
#include "file_mask.h"

namespace porlak {
namespace {

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Iterative wildcard match with one backtrack point: linear in practice, no recursion.
bool wildcard_match(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // The last star takes one more character and the rest is retried: *.c on a.b.c fails
            // at b, then resume moves on to the second dot.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

FileMask::FileMask(std::string_view mask)
{
    while (true) {
        std::size_t semicolon = mask.find(';');
        std::string_view pattern = mask.substr(0, semicolon);
        // Empty pieces are dropped, so a;;b gives two patterns.
        if (!pattern.empty())
            patterns_.emplace_back(pattern);
        if (semicolon == std::string_view::npos)
            break;
        mask.remove_prefix(semicolon + 1);
    }
}

bool FileMask::matches(std::string_view name) const
{
    for (const std::string& pattern : patterns_)
        if (wildcard_match(pattern, name))
            return true;
    return false;
}

}  // namespace porlak
