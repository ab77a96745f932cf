// Writes the pixels of pictures drawn at build time as C++ arrays, so porlak makes its icons
// without reading an image at start-up:
//     icon_pixels OUTPUT.cpp NAME:PICTURE ...
// A picture is a PNG file or, where it starts with ":/", one of Qt's own among the widget
// library's resources. A name may come with several sizes.
#include <QImage>
#include <QString>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp NAME:PNG ...\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by icon_pixels from porlak's drawings; do not edit.\n"
                      "#include \"built_in_pixels.h\"\n\n"
                      "namespace porlak {\n\nnamespace {\n\n");
    // The widget library registers its resources when it is loaded, and it is loaded only
    // for what the program calls in it.
    if (QStyleFactory::keys().isEmpty()) {
        std::fprintf(stderr, "icon_pixels: Qt's widget library has no styles\n");
        return 1;
    }
    QString table;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype colon = argument.indexOf(QLatin1Char(':'));
        const QImage image = QImage(argument.mid(colon + 1)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (colon <= 0 || image.isNull()) {
            std::fprintf(stderr, "icon_pixels: %s is no picture\n", argv[i]);
            return 1;
        }
        std::fprintf(out, "const std::uint32_t picture%d[] = {", i);
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                std::fprintf(out, "%s0x%08x,", x % 8 ? " " : "\n    ", unsigned(row[x]));
        }
        std::fprintf(out, "\n};\n\n");
        table += QStringLiteral("    {\"%1\", %2, %3, picture%4},\n")
                     .arg(argument.left(colon))
                     .arg(image.width())
                     .arg(image.height())
                     .arg(i);
    }
    std::fprintf(out,
                 "const BuiltInPixels pictures[] = {\n%s};\n\n}  // namespace\n\n"
                 "const std::span<const BuiltInPixels> kBuiltInPixels = pictures;\n\n}  // namespace porlak\n",
                 table.toUtf8().constData());
    return std::fclose(out) == 0 ? 0 : 1;
}
