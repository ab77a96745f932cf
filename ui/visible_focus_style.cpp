#include "visible_focus_style.h"

#include "fusion_group_frame.h"
#include "fusion_style.h"
#include "radio_circle.h"
#include "tiled_painting.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOption>

namespace porlak {

namespace {

// While it lives, an option that has the focus reads as if the keyboard had moved it there.
// The option is the caller's own object, handed over as const; its state is put back.
class KeyboardFocus {
public:
    explicit KeyboardFocus(const QStyleOption* option)
        : option_(const_cast<QStyleOption*>(option)), saved_(option ? option->state : QStyle::State_None)
    {
        if (option_ && (option_->state & QStyle::State_HasFocus))
            option_->state |= QStyle::State_KeyboardFocusChange;
    }
    ~KeyboardFocus()
    {
        if (option_)
            option_->state = saved_;
    }
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

private:
    QStyleOption* option_;
    QStyle::State saved_;
};

}  // namespace

VisibleFocusStyle::VisibleFocusStyle(const QString& base) : QProxyStyle(base) {}

void VisibleFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    KeyboardFocus focus(option);
    if (element == PE_FrameGroupBox && option && painter && drawn_by_fusion(baseStyle()))
        draw_fusion_group_frame(*baseStyle(), *option, *painter, widget);
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A list with the focus is outlined as a focused drive box is; the mark on its current
    // entry alone is hard to see on a picked entry's colour.
    if (element == PE_Frame && option && (option->state & State_HasFocus) &&
        qobject_cast<const QAbstractItemView*>(widget)) {
        painter->save();
        painter->setPen(option->palette.color(QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    // A focused item's circle takes the highlight's colour instead.
    if (element == PE_IndicatorRadioButton && option && !(option->state & State_HasFocus) &&
        fusion_radio_circle_is_faint(*baseStyle(), option->palette))
        outline_fusion_radio_circle(*option, *painter);
}

void VisibleFocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    KeyboardFocus focus(option);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void VisibleFocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                           const QWidget* widget) const
{
    KeyboardFocus focus(option);
    // A scroll bar is long and thin: see tiled_painting.h.
    if (control == CC_ScrollBar && option && painter) {
        draw_in_tiles(*painter, option->rect,
                      [&](QPainter& tile) { QProxyStyle::drawComplexControl(control, option, &tile, widget); });
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace porlak
