#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <cmath>

#include <string_view>
#include <vector>

class QPaintDevice;

namespace porlak::memo {

// How far each character moves the pen in the memo's font, looked up once per character.
// Wrapping and the positions of long lines are worked out from these sums, so that no text
// has to be shaped beyond what is on screen.
class AdvanceTable {
public:
    AdvanceTable(const QFont& font, const QPaintDevice* device);

    qreal of(char32_t c);
    // The pen position after text that starts at pen position x (tabs go to the next stop).
    qreal advanceOver(std::u16string_view text, qreal x);
    qreal tabStop() const { return tab_stop_; }
    // The pen position at the next tab stop after pen position x.
    qreal nextTabStop(qreal x) const { return (std::floor(x / tab_stop_ + 1e-6) + 1) * tab_stop_; }
    // A typical character's width, for guessing the height of lines not yet wrapped.
    qreal typical() const { return typical_; }

private:
    QFontMetricsF metrics_;
    std::vector<float> bmp_;
    QHash<char32_t, qreal> others_;
    qreal tab_stop_;
    qreal typical_;
};

}  // namespace porlak::memo
