#include "advance_table.h"

#include "codec/utf16.h"
#include "wrap_rules.h"

#include <QString>

#include <cmath>

namespace porlak::memo {

AdvanceTable::AdvanceTable(const QFont& font, const QPaintDevice* device) : metrics_(font, device), bmp_(0x10000, -1.0f)
{
    tab_stop_ = 8 * metrics_.horizontalAdvance(QLatin1Char(' '));
    // Japanese text is mostly full-width: half way between the two widths.
    typical_ = (metrics_.horizontalAdvance(QLatin1Char('x')) + metrics_.horizontalAdvance(QChar(0x3042))) / 2;
}

namespace {

// What joins the character before it is drawn over it, but for the half-width voiced marks,
// which are drawn beside it.
bool takesNoRoom(char32_t c)
{
    return joinsPrevious(c) && !isHalfWidthVoicedMark(c);
}

}  // namespace

qreal AdvanceTable::of(char32_t c)
{
    if (c < 0x10000) {
        float& slot = bmp_[c];
        if (slot < 0)
            slot = takesNoRoom(c) ? 0.0f : float(metrics_.horizontalAdvance(QChar(char16_t(c))));
        return slot;
    }
    auto it = others_.constFind(c);
    if (it != others_.constEnd())
        return *it;
    qreal width = takesNoRoom(c) ? 0 : metrics_.horizontalAdvance(QString::fromUcs4(&c, 1));
    others_.insert(c, width);
    return width;
}

qreal AdvanceTable::advanceOver(std::u16string_view text, qreal x)
{
    for (std::size_t i = 0; i < text.size();) {
        char16_t unit = text[i];
        if (unit == u'\t') {
            x = nextTabStop(x);
            ++i;
        } else if (!is_surrogate(unit)) {
            float& slot = bmp_[unit];
            x += slot >= 0 ? slot : of(unit);
            ++i;
        } else {
            std::size_t units;
            x += of(codePointAt(text, i, &units));
            i += units;
        }
    }
    return x;
}

}  // namespace porlak::memo
