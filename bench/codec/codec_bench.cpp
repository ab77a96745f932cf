// Codec throughput on about 100 MB of generated Japanese text, each figure measured in
// the same run as its baselines: memcpy, and glibc's iconv CP932 both ways.
#include "best_time.h"
#include "cp932.h"
#include "generated_text.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using porlak::bench::best_seconds;

// Lines like those of real Japanese prose and notes: kanji and kana with some ASCII,
// digits, full-width punctuation and half-width katakana.
std::u16string generate_text(std::size_t target_units)
{
    const std::u16string pieces[] = {
        u"吾輩は猫である。", u"名前はまだ無い。", u"どこで生れたかとんと見当がつかぬ。",
        u"東京都千代田区", u"２０２６年１２月１８日", u"会議の資料を送ります。", u"よろしくお願いいたします。",
        u"ﾃｽﾄﾃﾞｰﾀ", u"ファイルを保存しました", u"「こんにちは」と言った。", u"（株）山田商事",
        u"第３章　文字コードについて", u"Shift_JIS ", u"version 1.2.3 ", u"http://example.jp/ ",
        u"①②③", u"≒≡∫", u"漢字かな交じり文", u"、", u"。", u"・", u"ABC-123 ",
    };
    return porlak::bench::lines_of_pieces(pieces, target_units, 932);
}

std::size_t iconv_convert(const char* to, const char* from, const char* in, std::size_t in_size, char* out,
                          std::size_t out_size)
{
    iconv_t cd = iconv_open(to, from);
    char* ip = const_cast<char*>(in);
    char* op = out;
    std::size_t il = in_size, ol = out_size;
    if (iconv(cd, &ip, &il, &op, &ol) == std::size_t(-1)) {
        std::perror("iconv");
        std::exit(1);
    }
    iconv_close(cd);
    return out_size - ol;
}

}  // namespace

int main()
{
    std::u16string text = generate_text(std::size_t(55) << 20);
    std::string bytes = std::get<std::string>(porlak::cp932::encode(text));
    const double mb = double(bytes.size()) / 1e6;
    std::printf("input: %.1f MB of Shift-JIS (%zu lines)\n", mb, std::size_t(std::count(text.begin(), text.end(), u'\n')));

    std::vector<char> copy(bytes.size());
    volatile std::size_t sink = 0;
    double t_memcpy = best_seconds([&] {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        sink = sink + std::size_t(copy[copy.size() / 2]);
    });
    // Each converter writes a freshly allocated result, as a load or a save must.
    double t_iconv_decode = best_seconds([&] {
        std::u16string out(bytes.size() + 16, u'\0');
        sink = sink + iconv_convert("UTF-16LE", "CP932", bytes.data(), bytes.size(),
                                    reinterpret_cast<char*>(out.data()), out.size() * 2);
    });
    double t_decode = best_seconds([&] { sink = sink + porlak::cp932::decode(bytes).size(); });
    std::u16string decoded = porlak::cp932::decode(bytes);
    double t_iconv_encode = best_seconds([&] {
        std::string out(decoded.size() * 2, '\0');
        sink = sink + iconv_convert("CP932", "UTF-16LE", reinterpret_cast<const char*>(decoded.data()),
                                    decoded.size() * 2, out.data(), out.size());
    });
    double t_encode = best_seconds([&] { sink = sink + std::get<std::string>(porlak::cp932::encode(decoded)).size(); });

    auto rate = [&](double seconds) { return mb / seconds; };
    std::printf("%-28s %9.0f MB/s\n", "memcpy", rate(t_memcpy));
    std::printf("%-28s %9.0f MB/s\n", "iconv CP932 -> UTF-16", rate(t_iconv_decode));
    std::printf("%-28s %9.0f MB/s   %.2fx iconv, memcpy is %.1fx faster\n", "porlak decode+normalise",
                rate(t_decode), t_iconv_decode / t_decode, t_decode / t_memcpy);
    std::printf("%-28s %9.0f MB/s\n", "iconv UTF-16 -> CP932", rate(t_iconv_encode));
    std::printf("%-28s %9.0f MB/s   %.2fx iconv, memcpy is %.1fx faster\n", "porlak encode", rate(t_encode),
                t_iconv_encode / t_encode, t_encode / t_memcpy);
    bool ok = t_iconv_decode / t_decode >= 4 && t_iconv_encode / t_encode >= 4 && t_decode / t_memcpy <= 10 &&
              t_encode / t_memcpy <= 10;
    std::printf("goal (>= 4x iconv, within 10x memcpy): %s\n", ok ? "met" : "NOT met");
    return 0;
}
