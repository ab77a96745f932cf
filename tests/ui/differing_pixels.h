#pragma once

#include <QImage>

#include <cstdio>

namespace porlak::testing {

// How many pixels of two drawings differ, all of them where their sizes do; the first few
// are printed, to show where.
inline int differing_pixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ < 6)
                std::fprintf(stderr, "%d,%d %x %x\n", x, y, a.pixel(x, y), b.pixel(x, y));
    return count;
}

}  // namespace porlak::testing
