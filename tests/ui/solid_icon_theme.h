#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace porlak::testing {

// An icon theme named "solid" under `folder`, each of whose 16-pixel icons is filled with a
// colour of its own, made the desktop's theme or Qt's fallback one while it lives; Qt's own
// theme settings come back when it ends.
class SolidIconTheme {
public:
    struct Icon {
        std::string context;  // the theme's folder for it: "devices", "places", ...
        std::string name;
        QColor colour;
    };

    SolidIconTheme(const std::filesystem::path& folder, const std::vector<Icon>& icons);
    ~SolidIconTheme();
    SolidIconTheme(const SolidIconTheme&) = delete;
    SolidIconTheme& operator=(const SolidIconTheme&) = delete;

    void makeDesktopTheme() const;
    void makeFallbackTheme() const;

    static QImage filled(const QColor& colour);
    // The icon's 16-pixel drawing at scale 1, in the format filled() has.
    static QImage drawing(const QIcon& icon);

private:
    QStringList paths_;
    QString theme_;
    QString fallback_;
};

}  // namespace porlak::testing
