#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace porlak {

// One of a widget's style's standard glyphs, asked for when first drawn rather than when the
// widget is made: the style looks it up in the desktop's icon theme, and the first lookup
// reads the theme's index, which the window need not wait for before it is shown.
class StyleGlyph {
public:
    StyleGlyph(const QWidget* widget, QStyle::StandardPixmap which) : widget_(widget), which_(which) {}

    const QIcon& icon() const;

private:
    const QWidget* widget_;
    QStyle::StandardPixmap which_;
    mutable QIcon icon_;
    mutable bool made_ = false;
};

}  // namespace porlak
