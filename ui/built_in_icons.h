#pragma once

#include <QIcon>

#include <string_view>

namespace porlak {

// The icon of the given name in every size it was drawn in at build time: the application's
// ("porlak") and the drive box's glyphs ("home", "harddisk", ...). Made from pixels, it needs
// neither Qt's SVG engine nor its image readers, which Qt would look up among its plugins and
// load at start-up (2 ms together). An unknown name gives a null icon.
QIcon built_in_icon(std::string_view name);

}  // namespace porlak
