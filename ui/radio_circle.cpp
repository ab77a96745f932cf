#include "radio_circle.h"

#include "colour_contrast.h"
#include "fusion_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>

namespace porlak {

namespace {

// Less than this and a line on the window is hard to make out. The guidelines' 3:1 for
// outlines would redraw Fusion's light circles too, which show at 2.3:1 and stay as they are.
constexpr double kVisibleOutline = 1.5;

}  // namespace

bool fusion_radio_circle_is_faint(const QStyle& style, const QPalette& colours)
{
    if (!drawn_by_fusion(&style))
        return false;
    const QColor window = colours.color(QPalette::Window);
    return std::max(contrast_ratio(window.darker(150), window), contrast_ratio(colours.color(QPalette::Base), window)) <
           kVisibleOutline;
}

void outline_fusion_radio_circle(const QStyleOption& option, QPainter& painter)
{
    // Fusion's own circle, in its place and size.
    const QRect& rect = option.rect;
    const QPointF centre = rect.center() + QPoint(1, 1);
    const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(option.palette.color(QPalette::WindowText));
    painter.drawPath(circle);
    painter.restore();
}

}  // namespace porlak
