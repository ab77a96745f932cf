#include "japanese_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace porlak {

namespace {

const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kMincho = QStringLiteral("ＭＳ 明朝");

QFont font_of(const QString& family)
{
    QFont font(family);
    font.setPixelSize(12);
    font.setStyleHint(QFont::AnyStyle);
    return font;
}

}  // namespace

void install_japanese_font_substitutes()
{
    QFont::insertSubstitutions(kGothic, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                         QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                                         QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                                         QStringLiteral("Droid Sans Japanese")});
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
    japanese_ = std::async(std::launch::async | std::launch::deferred, [] {
        const bool installed = japanese_font_installed();
        // Neither name is a font of the system's: fontconfig's fallbacks for them, for Latin
        // and for Japanese text, find the fonts that stand in.
        for (const QFont& font : {window_font(), memo_font()})
            QFontMetricsF(font).horizontalAdvance(QStringLiteral("x\u3042"));
        return installed;
    });
}

bool FontReading::japaneseFontInstalled()
{
    return japanese_.get();
}

}  // namespace porlak
