#include "window_fixture.h"

#include "colour_contrast.h"
#include "file_list_box.h"
#include "radio_group.h"
#include "text_memo.h"

#include <QApplication>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace porlak::testing {
namespace {

// The colours a desktop hands the application through its platform theme.
struct Desktop {
    const char* name;
    bool own;  // the application's palette as it starts, Fusion's light one
    QRgb window, window_text, base, text, highlight, highlighted_text;
};

// clang-format off
const Desktop kDesktops[] = {
    {"Light", true, 0, 0, 0, 0, 0, 0},
    // What Qt's GTK theme gives for Adwaita:dark.
    {"Dark", false, 0x323232, 0xf0f0f0, 0x242424, 0xf0f0f0, 0x308cc6, 0xf0f0f0},
    // White on black, as high-contrast desktops have it.
    {"HighContrast", false, 0x000000, 0xffffff, 0x000000, 0xffffff, 0x1aebff, 0x000000},
};
// clang-format on

void PrintTo(const Desktop& desktop, std::ostream* out)
{
    *out << desktop.name;
}

QPalette palette_of(const Desktop& desktop)
{
    QPalette colours{QColor(desktop.window), QColor(desktop.window)};
    colours.setColor(QPalette::WindowText, QColor(desktop.window_text));
    colours.setColor(QPalette::ButtonText, QColor(desktop.window_text));
    colours.setColor(QPalette::Base, QColor(desktop.base));
    colours.setColor(QPalette::Text, QColor(desktop.text));
    colours.setColor(QPalette::Highlight, QColor(desktop.highlight));
    colours.setColor(QPalette::HighlightedText, QColor(desktop.highlighted_text));
    return colours;
}

QImage look(QWidget* widget)
{
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The two commonest colours of a part of an image: its background and what is written on it.
std::pair<QColor, QColor> backgroundAndInk(const QImage& image, QRect part = {})
{
    part = part.isNull() ? image.rect() : part & image.rect();
    std::map<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            ++counts[image.pixel(x, y)];
    std::vector<std::pair<int, QRgb>> sorted;
    for (const auto& [colour, count] : counts)
        sorted.emplace_back(count, colour);
    std::ranges::sort(sorted, std::greater{});
    if (sorted.size() < 2)
        return {QColor(sorted.empty() ? 0 : sorted[0].second), QColor()};
    return {QColor(sorted[0].second), QColor(sorted[1].second)};
}

// Without antialiasing every pixel of a glyph has the ink's own colour.
void drawSharp(QWidget* widget)
{
    QFont sharp = widget->font();
    sharp.setStyleStrategy(QFont::NoAntialias);
    widget->setFont(sharp);
}

class DesktopPaletteTest : public WindowFixture, public ::testing::WithParamInterface<Desktop> {
protected:
    DesktopPaletteTest() : own_(QApplication::palette())
    {
        if (!GetParam().own)
            QApplication::setPalette(palette_of(GetParam()));
    }
    ~DesktopPaletteTest() override
    {
        window_.reset();
        QApplication::setPalette(own_);
    }

    void SetUp() override
    {
        const std::string line = "Shift-JIS \x93\xfa\x96\x7b\x8c\xea text\r\n";
        std::string text;
        for (int i = 0; i < 6; ++i)
            text += line;
        write_bytes(temp_ / "a.txt", text);
        write_bytes(temp_ / "b.txt", "b");
        start();
        clickFile("a.txt");
        ASSERT_EQ(memoText().substr(0, 9), u"Shift-JIS");
    }

    QColor colour(QPalette::ColorRole role) const { return QApplication::palette().color(role); }

private:
    QPalette own_;
};

TEST_P(DesktopPaletteTest, TheMemoWritesItsTextSelectionAndCaretInTheDesktopsColours)
{
    TextMemo* memo = window_->Memo_main;
    drawSharp(memo);
    window_->FileListBox->setFocus();
    const QImage text = look(memo->viewport());
    const auto [background, ink] = backgroundAndInk(text);
    EXPECT_EQ(background, colour(QPalette::Base));
    EXPECT_EQ(ink, colour(QPalette::Text));
    EXPECT_GE(contrast_ratio(background, ink), 4.5);

    // The caret shows as soon as the memo has the focus: what the focus adds is the caret.
    memo->setFocus();
    const QImage with_caret = look(memo->viewport());
    int caret_pixels = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (with_caret.pixel(x, y) != text.pixel(x, y)) {
                ++caret_pixels;
                EXPECT_EQ(with_caret.pixelColor(x, y), colour(QPalette::Text)) << "the caret at " << x << ", " << y;
            }
    EXPECT_GT(caret_pixels, 0) << "no caret";

    // The selection is the desktop's pair of colours, whatever their contrast (Fusion's light
    // palette has white on blue at 3.7:1).
    memo->select(0, memoText().size());
    const QImage selected = look(memo->viewport());
    QRect marked;
    const QRgb highlight = colour(QPalette::Highlight).rgb();
    for (int y = 0; y < selected.height(); ++y)
        for (int x = 0; x < selected.width(); ++x)
            if (selected.pixel(x, y) == highlight)
                marked |= QRect(x, y, 1, 1);
    ASSERT_FALSE(marked.isNull()) << "no selection shown";
    const auto [selection, selected_ink] = backgroundAndInk(selected, marked);
    EXPECT_EQ(selection, colour(QPalette::Highlight));
    EXPECT_EQ(selected_ink, colour(QPalette::HighlightedText));
}

TEST_P(DesktopPaletteTest, TheFileListWritesNamesInTheDesktopsColours)
{
    FileListBox* list = window_->FileListBox;
    drawSharp(list);
    // b.txt is not picked; its name, right of its glyph.
    QRect name = list->visualRect(list->model()->index(fileRow("b.txt"), 0));
    name.setLeft(name.left() + list->iconSize().width() + 4);
    const auto [background, ink] = backgroundAndInk(look(list->viewport()), name);
    EXPECT_EQ(background, colour(QPalette::Base));
    EXPECT_EQ(ink, colour(QPalette::Text));
    EXPECT_GE(contrast_ratio(background, ink), 4.5);
}

// An unchecked item's circle stands out from the window where the desktop's colours let
// Fusion's own outline fade; elsewhere it is Fusion's circle as it is.
TEST_P(DesktopPaletteTest, TheSelectorsUncheckedCirclesShow)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    for (int index = 1; index < window_->RadioGroup->count(); ++index) {
        SCOPED_TRACE(index);
        QRadioButton* item = window_->RadioGroup->item(index);
        ASSERT_FALSE(item->isChecked());
        const QImage drawn = look(item);
        if (GetParam().own) {
            item->setStyle(fusion.get());
            EXPECT_TRUE(look(item) == drawn) << "not as Fusion draws it";
            item->setStyle(nullptr);
            continue;
        }
        // The circle is at the item's left, before its label.
        const int side = item->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, item);
        int showing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < std::min(side + 2, drawn.width()); ++x)
                showing += contrast_ratio(drawn.pixelColor(x, y), colour(QPalette::Window)) >= 3;
        EXPECT_GE(showing, 2 * side) << "of a circle " << side << " pixels wide";
    }
}

// The measure the tests and the selector's circles go by, against the guidelines' own figures.
TEST(ContrastRatio, MeasuresAsTheGuidelinesDo)
{
    // clang-format off
    const struct {
        QRgb one, other;
        double ratio;
    } cases[] = {
        {0x000000, 0xffffff, 21},
        {0xffffff, 0x000000, 21},
        {0x808080, 0x808080, 1},
        {0x777777, 0xffffff, 4.48},  // the grey that just misses 4.5:1 on white
        {0x308cc6, 0xffffff, 3.69},  // Fusion's selection
        {0xff0000, 0x000000, 5.25},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NEAR(contrast_ratio(QColor(c.one), QColor(c.other)), c.ratio, 0.01)
            << QColor(c.one).name().toStdString() << " on " << QColor(c.other).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopPaletteTest, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace porlak::testing
