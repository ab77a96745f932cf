#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace porlak {

// One size of a picture drawn at build time (tools/icon_pixels): width x height pixels,
// premultiplied ARGB, row by row.
struct BuiltInPixels {
    std::string_view name;
    int width;
    int height;
    const std::uint32_t* argb;
};

extern const std::span<const BuiltInPixels> kBuiltInPixels;

}  // namespace porlak
