#include "paint_ahead.h"

#include <QImage>
#include <QWidget>
#include <QWindow>

namespace porlak {

void paint_ahead(QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed() || !window.isVisible())
        return;
    // At the screen's scale, so the pieces kept are the ones the window draws.
    const qreal scale = window.devicePixelRatioF();
    QImage scratch(window.size() * scale, QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return;
    scratch.setDevicePixelRatio(scale);
    window.render(&scratch);
}

}  // namespace porlak
