/*
 * Writes an icon theme to disk and points Qt's icon lookup at it. The constructor records Qt's
 * search paths and theme names before it changes anything, and the destructor puts them back.
 * Construction replaces the search paths only, so one of the two make methods must be called
 * before Qt looks icons up by the name "solid".
 */
#include "solid_icon_theme.h"

#include "temp_folder.h"

#include <QPixmap>

#include <set>
#include <stdexcept>

namespace porlak::testing {

namespace fs = std::filesystem;

SolidIconTheme::SolidIconTheme(const fs::path& folder, const std::vector<Icon>& icons)
    : paths_(QIcon::themeSearchPaths()), theme_(QIcon::themeName()), fallback_(QIcon::fallbackThemeName())
{
    const fs::path theme = folder / "solid";
    std::set<std::string> contexts;
    for (const Icon& icon : icons) {
        fs::create_directories(theme / "16x16" / icon.context);
        contexts.insert(icon.context);
        const QString file = QString::fromStdString((theme / "16x16" / icon.context / (icon.name + ".png")).string());
        if (!filled(icon.colour).save(file))
            throw std::runtime_error("can't write " + file.toStdString());
    }
    // The set gives each context once, in sorted order: "places" and "devices" become
    // "16x16/devices,16x16/places", with one group for each.
    std::string directories;
    std::string groups;
    for (const std::string& context : contexts) {
        directories += (directories.empty() ? "" : ",") + ("16x16/" + context);
        groups += "\n[16x16/" + context + "]\nSize=16\nType=Fixed\n";
    }
    write_bytes(theme / "index.theme", "[Icon Theme]\nName=solid\nDirectories=" + directories + "\n" + groups);
    QIcon::setThemeSearchPaths({QString::fromStdString(folder.string())});
}

SolidIconTheme::~SolidIconTheme()
{
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setThemeName(theme_);
    QIcon::setFallbackThemeName(fallback_);
}

void SolidIconTheme::makeDesktopTheme() const
{
    // An earlier makeFallbackTheme() may have left "solid" as the fallback too, so the recorded
    // one returns first.
    QIcon::setFallbackThemeName(fallback_);
    QIcon::setThemeName(QStringLiteral("solid"));
}

void SolidIconTheme::makeFallbackTheme() const
{
    QIcon::setThemeName(QStringLiteral("solid"));
    QIcon::setFallbackThemeName(QStringLiteral("solid"));
}

QImage SolidIconTheme::filled(const QColor& colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QImage SolidIconTheme::drawing(const QIcon& icon)
{
    // Images of different formats don't compare equal, hence the conversion to the format of
    // filled().
    return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace porlak::testing
