#pragma once

#include <QIcon>
#include <QStyle>

#include <string>
#include <utility>

class QWidget;

namespace porlak {

// One of a widget's style's standard glyphs, which the style looks up in the desktop's icon
// theme, or porlak's own glyph of the given name (built_in_icons.h) where the desktop names
// no theme. Made when first drawn rather than when the widget is: the first lookup in a
// theme reads its index, which the window need not wait for before it is shown.
class StyleGlyph {
public:
    StyleGlyph(const QWidget* widget, QStyle::StandardPixmap which, std::string own)
        : widget_(widget), which_(which), own_(std::move(own))
    {
    }

    const QIcon& icon() const;

private:
    const QWidget* widget_;
    QStyle::StandardPixmap which_;
    std::string own_;
    mutable QIcon icon_;
    mutable bool made_ = false;
};

}  // namespace porlak
