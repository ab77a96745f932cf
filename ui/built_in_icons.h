#pragma once

#include <QIcon>
#include <QImage>

#include <string_view>

namespace porlak {

// The icon of the given name in every size it was drawn in at build time: the application's
// ("porlak"), the drive box's glyphs ("home", "harddisk", ...) and the lists' ("folder",
// "folder-open", "text-file"). Made from pixels, it needs neither Qt's SVG engine nor its image
// readers, which Qt would look up among its plugins and load at start-up (2 ms together). An
// unknown name gives a null icon.
QIcon built_in_icon(std::string_view name);

// A picture of the given name that is no icon, as it was drawn or taken at build time
// ("fusion-group-frame"); a null image for an unknown name.
QImage built_in_picture(std::string_view name);

// Whether the desktop names an icon theme of its own, where glyphs are looked up before
// porlak's own. Where it names none, Qt's is the fallback one, which holds programs' icons
// and no glyphs of drives, folders or files: looking there would read its index of thousands
// of lines at start-up (3 ms) only to find none.
bool desktop_icon_theme();

}  // namespace porlak
