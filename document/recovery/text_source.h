#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace porlak {

// A text the window holds, read piece by piece without a copy. A recovery copy reads it on
// its own thread, so it must stay as it was while it is held (the memo's text shares its
// pieces and copies them before it writes to them).
class TextSource {
public:
    virtual ~TextSource() = default;
    virtual std::size_t size() const = 0;
    // Hands the whole text to `piece` in order.
    virtual void read(const std::function<void(std::u16string_view)>& piece) const = 0;
};

}  // namespace porlak
