// The codec's carriers as the Japanese fonts and Qt's text widget treat them.
#include "codec/cp932.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

QString qt(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

QImage render(const QString& text, const QFont& font)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 28), text);
    return image;
}

QFont font_named(const char* family)
{
    QFont font(family);
    font.setPixelSize(24);
    return font;
}

class Carriers : public ::testing::TestWithParam<const char*> {};

// A duplicate code shows exactly as its character: the selector is invisible.
TEST_P(Carriers, DuplicateShowsAsItsCharacter)
{
    ASSERT_TRUE(QFontDatabase::families().contains(GetParam())) << "font missing: " << GetParam();
    QFont font = font_named(GetParam());
    for (const char* code : {"\x87\x90", "\xEE\xF9", "\xFA\x54", "\xED\x40", "\xFA\x4A", "\xEE\xEF"}) {
        std::u16string text = porlak::cp932::decode(code);
        ASSERT_EQ(text.size(), 3u) << "not a duplicate: " << code;
        EXPECT_EQ(render(qt(text), font), render(qt(text.substr(0, 1)), font)) << code;
    }
}

// An invalid byte shows as a visible mark, the same one for every byte.
TEST_P(Carriers, InvalidByteShowsAVisibleMark)
{
    QFont font = font_named(GetParam());
    QImage blank = render(" ", font);
    QImage mark = render(qt(porlak::cp932::decode("\xFF")), font);
    EXPECT_NE(mark, blank);
    EXPECT_EQ(mark, render(QString(QChar(0xFFFD)), font));
    EXPECT_EQ(render(qt(porlak::cp932::decode("\x80")), font), mark);
}

INSTANTIATE_TEST_SUITE_P(JapaneseFonts, Carriers, ::testing::Values("IPAMincho", "IPAPGothic"));

const char kTraps[] = "\x82\xA0\x87\x90\xEE\xF9\xFA\x54\x80\xA0\xFF\x82\r\n\x85\x40\xF0\x40";

// Qt's text widget keeps every carrier as it is, and so do cut and paste in it.
TEST(CarriersInTextWidget, SurviveTheWidgetAndTheClipboard)
{
    std::u16string text = porlak::cp932::decode(std::string_view(kTraps, sizeof kTraps - 1));
    QPlainTextEdit edit;
    edit.setPlainText(qt(text));
    EXPECT_EQ(edit.toPlainText().toStdU16String(), text);

    edit.selectAll();
    edit.cut();
    EXPECT_TRUE(edit.toPlainText().isEmpty());
    edit.paste();
    edit.paste();
    EXPECT_EQ(edit.toPlainText().toStdU16String(), text + text);
    EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), text);
}

}  // namespace
