#include "style_glyph.h"

#include <QWidget>

namespace porlak {

const QIcon& StyleGlyph::icon() const
{
    if (!made_) {
        icon_ = widget_->style()->standardIcon(which_);
        made_ = true;
    }
    return icon_;
}

}  // namespace porlak
