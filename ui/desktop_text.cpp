/*
 * Picks one of two UTF-16 texts by the system's first UI language, asked anew on each call; no
 * language means English.
 */
#include "desktop_text.h"

#include <QLocale>
#include <QStringList>

namespace porlak {

bool japanese_desktop()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && languages.front().startsWith(QLatin1String("ja"));
}

QString desktop_text(const char16_t* english, const char16_t* japanese)
{
    return QString::fromUtf16(japanese_desktop() ? japanese : english);
}

}  // namespace porlak
