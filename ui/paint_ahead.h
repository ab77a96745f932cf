#pragma once

class QWidget;

namespace porlak {

// Draws the window once on a scratch image, for a thread that would otherwise only wait
// while the window manager frames and maps the window: the first paint then finds what a
// first drawing makes and keeps (the glyphs of the text, the icon theme's glyphs and the
// style's cached pieces) and shows the window sooner. Nothing is drawn for a window already
// exposed, whose first paint is due at once.
void paint_ahead(QWidget& window);

}  // namespace porlak
