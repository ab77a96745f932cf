#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace porlak {

void install_translations(QCoreApplication& application)
{
    const QLocale desktop = QLocale::system();
    auto* qt = new QTranslator(&application);
    if (qt->load(desktop, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // porlak's own texts, built into the program (ui/translations/). Installed last, it is
    // asked first, so its words for the memo's menu come before Qt's.
    auto* own = new QTranslator(&application);
    if (own->load(desktop, QStringLiteral("porlak"), QStringLiteral("_"), QStringLiteral(":/translations")))
        QCoreApplication::installTranslator(own);
    else
        delete own;
}

}  // namespace porlak
