/*
 * Paints a captioned panel as two nested bevels on a background that Qt fills before paintEvent
 * runs. The bevels are drawn without a fill brush, so that background stays visible.
 */
#include "bevel_panel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace porlak {

namespace {
constexpr int kBevelWidth = 2;
}

BevelPanel::BevelPanel(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect outer = rect();
    qDrawShadePanel(&painter, outer, palette(), false, kBevelWidth);
    // Starts where the outer bevel ends: a 100 by 40 panel leaves 96 by 36 at (2, 2).
    const QRect inner = outer.adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth);
    qDrawShadePanel(&painter, inner, palette(), true, kBevelWidth);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(inner, Qt::AlignCenter, caption_);
}

}  // namespace porlak
