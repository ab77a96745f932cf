/*
 * Computes the contrast of two colours from their relative luminances, in either argument order.
 */
#include "colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace porlak {

namespace {

// The share of light a colour's sRGB channels give off.
double relative_luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

double contrast_ratio(const QColor& one, const QColor& other)
{
    const double a = relative_luminance(one), b = relative_luminance(other);
    // The larger luminance goes on top, so the ratio never drops below 1: white on black gives
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace porlak
