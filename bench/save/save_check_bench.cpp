// The round-trip check that runs before every save, against the encode it follows, on
// texts as large as the memo takes: Japanese prose, and ASCII with the odd mark.
#include "cp932.h"
#include "round_trip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>
#include <string>

namespace {

std::u16string repeat_pieces(std::initializer_list<std::u16string_view> pieces, std::size_t target_units)
{
    const std::vector<std::u16string_view> all(pieces);
    std::mt19937 random(256);
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1), words(4, 14);
    std::u16string text;
    text.reserve(target_units + 512);
    while (text.size() < target_units) {
        for (std::size_t n = words(random); n > 0; --n)
            text += all[pick(random)];
        text += u'\n';
    }
    return text;
}

double best_seconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void measure(const char* name, const std::u16string& text)
{
    volatile std::size_t sink = 0;
    const std::string bytes = std::get<std::string>(porlak::cp932::encode(text));
    if (porlak::cp932::check_round_trip(text, bytes)) {
        std::printf("%s: the check refused the text\n", name);
        std::exit(1);
    }
    double t_encode = best_seconds([&] { sink = sink + std::get<std::string>(porlak::cp932::encode(text)).size(); });
    double t_check = best_seconds([&] { sink = sink + bool(porlak::cp932::check_round_trip(text, bytes)); });
    double t_decode = best_seconds([&] { sink = sink + porlak::cp932::decode(bytes).size(); });
    const double mib = double(bytes.size()) / double(1 << 20);
    std::printf("%s: %.0f MiB written\n", name, mib);
    std::printf("  %-22s %7.3f s  %6.0f MiB/s\n", "encode", t_encode, mib / t_encode);
    std::printf("  %-22s %7.3f s  %6.0f MiB/s\n", "decode (for reference)", t_decode, mib / t_decode);
    std::printf("  %-22s %7.3f s  %6.0f MiB/s  %.2fx the encode; a save costs %.2fx the encode alone\n",
                "round-trip check", t_check, mib / t_check, t_check / t_encode, (t_encode + t_check) / t_encode);
}

}  // namespace

int main()
{
    // About 256 MiB of bytes each, the most the memo takes.
    measure("Japanese prose",
            repeat_pieces({u"吾輩は猫である。", u"名前はまだ無い。", u"東京都千代田区", u"２０２６年１２月１８日",
                           u"「こんにちは」と言った。", u"ﾃｽﾄﾃﾞｰﾀ", u"（株）山田商事", u"①②③", u"ABC-123 ", u"、"},
                          std::size_t(136) << 20));
    const std::u16string mark = u"\uFFFD\U000E0170";  // the byte 0x80, which is no character
    measure("ASCII with marks",
            repeat_pieces({u"int main(void) ", u"{ return 0; } ", u"// comment ", u"path/to/file.txt ", mark},
                          std::size_t(250) << 20));
    return 0;
}
