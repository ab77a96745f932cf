#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace porlak {

// One size of a picture drawn at build time (tools/icon_pixels): side x side pixels,
// premultiplied ARGB, row by row.
struct BuiltInPixels {
    std::string_view name;
    int side;
    const std::uint32_t* argb;
};

extern const std::span<const BuiltInPixels> kBuiltInPixels;

}  // namespace porlak
