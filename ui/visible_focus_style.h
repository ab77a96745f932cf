#pragma once

#include <QProxyStyle>

namespace porlak {

// The application's style with the focus always shown. Qt's styles mark the control that
// has the focus only once the keyboard has moved it, so the drive box at start, or a list
// clicked into, would show no mark and a keyboard user could not see where they are. A radio
// item's circle always shows too, on a black window as well (see radio_circle.h).
class VisibleFocusStyle : public QProxyStyle {
public:
    // Wraps the style of the given name.
    explicit VisibleFocusStyle(const QString& base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

}  // namespace porlak
