#include "browse/file_mask.h"

#include "browse/ascii_case.h"

namespace porlak {
namespace {

// Iterative wildcard match with one backtrack point: linear in practice, no recursion.
bool wildcard_match(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || fold_ascii_case(pattern[p]) == fold_ascii_case(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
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

// Whether the pattern ends in a dot and three characters that are no '*' or dot.
bool has_three_letter_extension(std::string_view pattern)
{
    const std::size_t dot = pattern.rfind('.');
    return dot != std::string_view::npos && pattern.size() - dot == 4 &&
           pattern.find('*', dot) == std::string_view::npos;
}

// The name with an extension longer than three letters cut to its first three, as a
// short name ends; empty when the name has no such extension.
std::string_view short_extension_form(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot <= 4)
        return {};
    return name.substr(0, dot + 4);
}

}  // namespace

FileMask::FileMask(std::string_view mask)
{
    while (true) {
        std::size_t semicolon = mask.find(';');
        std::string_view pattern = mask.substr(0, semicolon);
        if (!pattern.empty())
            patterns_.emplace_back(pattern);
        if (semicolon == std::string_view::npos)
            break;
        mask.remove_prefix(semicolon + 1);
    }
}

bool FileMask::matches(std::string_view name) const
{
    const std::string_view short_form = short_extension_form(name);
    for (const std::string& pattern : patterns_) {
        if (wildcard_match(pattern, name))
            return true;
        if (!short_form.empty() && has_three_letter_extension(pattern) && wildcard_match(pattern, short_form))
            return true;
    }
    return false;
}

}  // namespace porlak
