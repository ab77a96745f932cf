#include "style_glyph.h"

#include "built_in_icons.h"

#include <QWidget>

namespace porlak {

const QIcon& StyleGlyph::icon() const
{
    if (!made_) {
        // Without a theme the style would show Qt's own stand-ins, read as images through
        // Qt's image plugins.
        icon_ = desktop_icon_theme() ? widget_->style()->standardIcon(which_) : built_in_icon(own_);
        made_ = true;
    }
    return icon_;
}

}  // namespace porlak
