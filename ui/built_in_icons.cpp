/*
 * Looks pictures up by name in one table of pixels, where each size of an icon is an entry of its
 * own.
 */
#include "built_in_icons.h"

#include "built_in_pixels.h"

#include <QPixmap>

namespace porlak {

namespace {

// Shares the program's own pixels, which live as long as it does.
QImage image_of(const BuiltInPixels& picture)
{
    // Given const data, QImage copies the pixels before any write to them, so the table stays
    // unchanged.
    return QImage(reinterpret_cast<const uchar*>(picture.argb), picture.width, picture.height,
                  QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QIcon built_in_icon(std::string_view name)
{
    QIcon icon;
    for (const BuiltInPixels& picture : kBuiltInPixels)
        if (picture.name == name)
            icon.addPixmap(QPixmap::fromImage(image_of(picture)));
    return icon;
}

QImage built_in_picture(std::string_view name)
{
    // Stops at the first match, while built_in_icon goes on to gather each size.
    for (const BuiltInPixels& picture : kBuiltInPixels)
        if (picture.name == name)
            return image_of(picture);
    return {};
}

bool desktop_icon_theme()
{
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QIcon::fallbackThemeName();
}

}  // namespace porlak
