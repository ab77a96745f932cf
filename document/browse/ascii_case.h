#pragma once

namespace porlak {

// An ASCII capital as its small letter, any other byte as it is: names are bytes in no
// one encoding, so only ASCII letters have a case.
constexpr char fold_ascii_case(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace porlak
