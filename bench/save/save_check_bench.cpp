// The round-trip check that runs before every save, against the encode it follows, on
// 256 MiB texts: Japanese prose, and ASCII with the odd mark; on all threads and on one;
// and both as a save runs them, a chunk at a time: checked, then made again for the writes
// (into nothing here; save_memory_bench times whole saves).
#include "best_time.h"
#include "codec/cp932.h"
#include "codec/cp932_paths.h"
#include "codec/round_trip.h"
#include "generated_text.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using porlak::bench::best_seconds;
using porlak::bench::lines_of_pieces;

void measure(const char* name, const std::u16string& text)
{
    volatile std::size_t sink = 0;
    const std::string bytes = porlak::cp932::encode(text).value();
    if (!porlak::cp932::check_round_trip(text, bytes).ok()) {
        std::printf("%s: the check refused the text\n", name);
        std::exit(1);
    }
    const std::u16string_view whole[] = {text};
    const porlak::cp932::Split one_thread{std::size_t(1) << 40, 1};
    const porlak::cp932::Path path = porlak::cp932::available_paths().back();
    double t_encode = best_seconds([&] { sink = sink + porlak::cp932::encode(text).value().size(); });
    double t_check = best_seconds([&] { sink = sink + !porlak::cp932::check_round_trip(text, bytes).ok(); });
    // Checked, then made again a chunk at a time as a save writes it, here into nothing.
    double t_save = best_seconds([&] {
        const porlak::cp932::SavedBytes saved(whole);
        std::atomic<std::size_t> made{0};
        const bool ok = saved.check().ok() && saved.write(0, saved.size(), [&](std::string_view part, std::uint64_t) {
            made += part.size();
            return 0;
        }) == 0;
        sink = sink + ok + made.load();
    });
    double t_decode = best_seconds([&] { sink = sink + porlak::cp932::decode(bytes).size(); });
    double t_encode_one = best_seconds([&] { sink = sink + porlak::cp932::encode(text, path).value().size(); });
    double t_check_one =
        best_seconds([&] { sink = sink + !porlak::cp932::check_round_trip(whole, bytes, one_thread).ok(); });
    const double mib = double(bytes.size()) / double(1 << 20);
    const unsigned threads = porlak::cp932::machine_split().threads;
    std::printf("%s: %.0f MiB written; on %u threads, and on one\n", name, mib, threads);
    std::printf("  %-28s %7.3f s  %6.0f MiB/s\n", "encode", t_encode, mib / t_encode);
    std::printf("  %-28s %7.3f s  %6.0f MiB/s\n", "decode (for reference)", t_decode, mib / t_decode);
    std::printf("  %-28s %7.3f s  %6.0f MiB/s  %.2fx the encode; a save costs %.2fx the encode alone\n",
                "round-trip check", t_check, mib / t_check, t_check / t_encode, (t_encode + t_check) / t_encode);
    std::printf("  %-28s %7.3f s  %6.0f MiB/s  %.2fx the encode and the check apart (the making runs on fewer "
                "threads, beside the writes)\n",
                "checked, then made again", t_save, mib / t_save, t_save / (t_encode + t_check));
    std::printf("  %-28s %7.3f s  %6.0f MiB/s\n", "encode, one thread", t_encode_one, mib / t_encode_one);
    std::printf("  %-28s %7.3f s  %6.0f MiB/s  encode and check %.2fx faster on %u threads\n",
                "round-trip check, one thread", t_check_one, mib / t_check_one,
                (t_encode_one + t_check_one) / (t_encode + t_check), threads);
}

}  // namespace

int main()
{
    // About 256 MiB of bytes each.
    const std::u16string prose[] = {u"吾輩は猫である。",
                                    u"名前はまだ無い。",
                                    u"東京都千代田区",
                                    u"２０２６年１２月１８日",
                                    u"「こんにちは」と言った。",
                                    u"ﾃｽﾄﾃﾞｰﾀ",
                                    u"（株）山田商事",
                                    u"①②③",
                                    u"ABC-123 ",
                                    u"、"};
    measure("Japanese prose", lines_of_pieces(prose, std::size_t(136) << 20, 256));
    // U+FFFD with VS129: the byte 0x80, which is no character.
    const std::u16string code[] = {u"int main(void) ", u"{ return 0; } ", u"// comment ", u"path/to/file.txt ",
                                   u"\uFFFD\U000E0170"};
    measure("ASCII with marks", lines_of_pieces(code, std::size_t(250) << 20, 256));
    return 0;
}
