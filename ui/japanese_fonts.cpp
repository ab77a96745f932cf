/*
 * Builds fonts from two Windows family names and tells Qt which families to try where those are
 * missing; both steps use the same two constants, as substitutes are found by name.
 */
#include "japanese_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace porlak {

namespace {

const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kMincho = QStringLiteral("ＭＳ 明朝");

QFont font_of(const QString& family)
{
    QFont font(family);
    // Pixels rather than points, so the height doesn't change with the screen's resolution
    // setting.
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

}  // namespace porlak
