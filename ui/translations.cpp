#include "translations.h"

#include "desktop_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace porlak {

namespace {

// The memo's menu takes its texts from Qt's own text widgets (context QWidgetTextControl),
// so every language Qt is translated into has them. Qt's Japanese words three of them
// otherwise than a Japanese desktop does, and leaves two without their keys; these are the
// desktop's words, for all seven, so the menu reads alike even without Qt's translations.
class JapaneseMenuTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const struct {
            const char* source;
            const char16_t* japanese;
        } kMenu[] = {
            {"&Undo", u"元に戻す(&U)"},        {"&Redo", u"やり直し(&R)"},  {"Cu&t", u"切り取り(&T)"},
            {"&Copy", u"コピー(&C)"},          {"&Paste", u"貼り付け(&P)"}, {"Delete", u"削除(&D)"},
            {"Select All", u"すべて選択(&A)"},
        };
        if (!context || !source || std::strcmp(context, "QWidgetTextControl") != 0)
            return {};
        for (const auto& entry : kMenu)
            if (std::strcmp(source, entry.source) == 0)
                return QString::fromUtf16(entry.japanese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

void install_translations(QCoreApplication& application)
{
    const QLocale desktop = QLocale::system();
    auto* qt = new QTranslator(&application);
    if (qt->load(desktop, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed last, it is asked first.
    if (japanese_desktop())
        QCoreApplication::installTranslator(new JapaneseMenuTranslator(&application));
}

}  // namespace porlak
