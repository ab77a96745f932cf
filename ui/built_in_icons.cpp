#include "built_in_icons.h"

#include "built_in_pixels.h"

#include <QImage>
#include <QPixmap>

namespace porlak {

QIcon built_in_icon(std::string_view name)
{
    QIcon icon;
    for (const BuiltInPixels& picture : kBuiltInPixels)
        if (picture.name == name)
            icon.addPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture.argb), picture.side,
                                                     picture.side, QImage::Format_ARGB32_Premultiplied)));
    return icon;
}

}  // namespace porlak
