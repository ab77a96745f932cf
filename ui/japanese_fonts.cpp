#include "japanese_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

namespace porlak {

namespace {

const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kMincho = QStringLiteral("ＭＳ 明朝");

// The first of the name and its stand-ins that an installed font has. Named so, the font is
// found at once; under a name no installed font has, Qt first has fontconfig sort every
// installed font for one that comes nearest (0.8 ms a font, before the window is shown).
// Where none is installed, the name itself, and that search finds what there is.
QString installed_family(const QString& family)
{
    // Qt keeps the stand-ins' names in lower case; the installed font's own spelling is shown.
    const QStringList installed = QFontDatabase::families();
    for (const QString& name : QStringList{family} + QFont::substitutes(family)) {
        const auto found = std::find_if(installed.begin(), installed.end(), [&](const QString& font) {
            return font.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found != installed.end())
            return *found;
    }
    return family;
}

QFont font_of(const QString& family)
{
    QFont font(installed_family(family));
    font.setPixelSize(12);
    font.setStyleHint(QFont::AnyStyle);
    return font;
}

}  // namespace

void install_japanese_font_substitutes()
{
    // Qt tries these in order, so the first one installed wins.
    QFont::insertSubstitutions(kGothic, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                         QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                                         QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                                         QStringLiteral("Droid Sans Japanese")});
    // The sans family at the end is a last resort where none of the serif ones is installed.
    QFont::insertSubstitutions(kMincho, {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                         QStringLiteral("IPAPMincho"), QStringLiteral("Noto Serif CJK JP"),
                                         QStringLiteral("TakaoMincho"), QStringLiteral("Noto Sans CJK JP")});
}

bool japanese_font_installed()
{
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

QFont window_font()
{
    return font_of(kGothic);
}

QFont memo_font()
{
    return font_of(kMincho);
}

FontReading::FontReading()
{
    install_japanese_font_substitutes();
    // Where no thread can be had, the reading happens when it is waited for.
    japanese_ = std::async(std::launch::async | std::launch::deferred, japanese_font_installed);
}

bool FontReading::japaneseFontInstalled()
{
    return japanese_.get();
}

}  // namespace porlak
