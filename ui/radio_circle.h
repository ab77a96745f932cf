#pragma once

#include <QPalette>

class QPainter;
class QStyle;
class QStyleOption;

namespace porlak {

// Fusion outlines a radio item's circle in a darker shade of the window and fills it with
// the base colour. On a black window (a high-contrast desktop) that shade is black too, and
// with a black base an unchecked item shows no circle at all. Whether the style draws its
// circles as Fusion does (itself, or under proxies such as a desktop's) and, in these colours,
// neither the outline nor the fill would stand out from the window:
bool fusion_radio_circle_is_faint(const QStyle& style, const QPalette& colours);

// Outlines the circle Fusion draws for the option in the window's text colour, the colour
// of the item's label, so the circle reads as well as its label does.
void outline_fusion_radio_circle(const QStyleOption& option, QPainter& painter);

}  // namespace porlak
