#include "tiled_painting.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace porlak {

void draw_in_tiles(QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& draw)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size = area.size() * ratio;
    if ((size.width() <= kTileDeviceLines && size.height() <= kTileDeviceLines) || ratio != std::floor(ratio) ||
        painter.transform().type() > QTransform::TxTranslate) {
        draw(painter);
        return;
    }
    // Each tile is drawn on one image of the whole area, bounded by the engine's own clip:
    // unlike the painter's clip, a style cannot replace it, and unlike a smaller image it
    // leaves outlines that cross a tile's edge as they are drawn whole.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPaintEngine* const engine = image.paintEngine();
    auto tiles = [&](auto&& each) {
        for (int top = 0; top < size.height(); top += kTileDeviceLines)
            for (int left = 0; left < size.width(); left += kTileDeviceLines)
                each(QRect(left, top, std::min(kTileDeviceLines, size.width() - left),
                           std::min(kTileDeviceLines, size.height() - top)));
    };
    tiles([&](const QRect& tile) {
        engine->setSystemClip(QRegion(tile));
        QPainter tile_painter(&image);
        tile_painter.setRenderHints(painter.renderHints());
        tile_painter.setFont(painter.font());
        tile_painter.setLayoutDirection(painter.layoutDirection());
        tile_painter.translate(-area.topLeft());
        draw(tile_painter);
    });
    engine->setSystemClip(QRegion());
    // Laid on a tile at a time as well: the whole image at once would be one fill of as many
    // lines as the area is tall.
    tiles([&](const QRect& tile) {
        painter.drawImage(QPointF(area.topLeft()) + QPointF(tile.topLeft()) / ratio, image, tile);
    });
}

}  // namespace porlak
