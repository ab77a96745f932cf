#pragma once

#include <QPainter>
#include <QRect>

#include <functional>

namespace porlak {

// Qt's raster engine hands a fill or outline of 96 spans or more to its thread pool, in
// pieces of 64, and waits for them; a fill takes a span for each scan line, a thin line one
// for each pixel along it, and a rectangle's outline its top and bottom lines together. For
// a long thin control, such as a scroll bar, starting and waking those threads costs far more
// than the pixels: 0.3 to 0.9 ms a scroll bar at the window's first paint, and a pair of
// scroll bars drawn again 0.7 ms against 0.16 in tiles. In tiles of at most 47 device lines
// each way every fill stays on this thread.
inline constexpr int kTileDeviceLines = 47;

// Draws `area` with `draw` a tile at a time onto `painter`, looking as if drawn whole. An
// area that fits in one tile, or a painter that scales by other than whole numbers or turns,
// is drawn straight.
void draw_in_tiles(QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& draw);

}  // namespace porlak
