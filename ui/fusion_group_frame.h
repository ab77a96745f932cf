#pragma once

class QPainter;
class QStyle;
class QStyleOption;
class QWidget;

namespace porlak {

// Draws a group box's frame as Fusion does, from Fusion's own picture taken into the program
// at build time (tools/icon_pixels). Fusion reads that picture through Qt's image readers at
// the window's first paint, and their first read loads every image plugin Qt has, with the
// libraries of SVG and JPEG: a millisecond before the window is drawn. `style` is the one
// Fusion's measures come from.
void draw_fusion_group_frame(const QStyle& style, const QStyleOption& option, QPainter& painter, const QWidget* widget);

}  // namespace porlak
