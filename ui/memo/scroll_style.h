#pragma once

// The memo's scroll-bar setting, in the order its stored values follow.
enum TScrollStyle { ssNone = 0, ssHorizontal = 1, ssVertical = 2, ssBoth = 3 };

// Without a horizontal bar the memo wraps long lines at its right edge.
constexpr bool wraps_lines(TScrollStyle style)
{
    return style == ssNone || style == ssVertical;
}
constexpr bool shows_horizontal_bar(TScrollStyle style)
{
    return style == ssHorizontal || style == ssBoth;
}
constexpr bool shows_vertical_bar(TScrollStyle style)
{
    return style == ssVertical || style == ssBoth;
}
