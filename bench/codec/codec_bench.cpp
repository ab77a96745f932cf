// Codec throughput on about 100 MB of generated Japanese text and as much ASCII-heavy
// text, each figure measured in the same run as its baselines: memcpy, glibc's iconv
// CP932 both ways, and the time it takes only to touch the pages of a fresh result.
// Every path the processor can run is measured on one thread (the portable loop is the one
// that runs where no vector loop can), the fastest also on all the cores this process may
// run on, as decode and encode run it, and with a single thread, its result's pages faulted
// in as it writes them rather than ahead by a helper thread. Under taskset the cores are
// those it allows.
#include "best_time.h"
#include "codec/cp932.h"
#include "codec/cp932_paths.h"
#include "sample_texts.h"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using porlak::cp932::Pages;
using porlak::cp932::Path;
using porlak::cp932::Split;

using porlak::bench::best_seconds;
using porlak::bench::best_timing;
using porlak::bench::Timing;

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

// What any converter pays for a fresh result of this size: the kernel's page faults.
template <typename String>
double touch_seconds(std::size_t size)
{
    static volatile std::size_t sink = 0;
    const std::size_t step = std::size_t(sysconf(_SC_PAGESIZE)) / sizeof(typename String::value_type);
    return best_seconds([&] {
        String s;
        s.reserve(size);
        for (std::size_t i = 0; i < size; i += step)
            s.data()[i] = 1;
        sink = sink + std::size_t(s.data()[size / 2]);
    });
}

struct Result {
    double decode = 0, encode = 0;                // against iconv
    double decode_memcpy = 0, encode_memcpy = 0;  // how many times memcpy's time
};

// Times every converter on one text; rates are in MB of Shift-JIS per second. Returns
// the ratios to iconv and memcpy of what decode and encode run.
Result measure(const char* title, const std::u16string& text)
{
    std::string bytes = porlak::cp932::encode(text).value();
    std::printf("%s: %.1f MB of Shift-JIS, %.0f %% of it ASCII\n", title, double(bytes.size()) / 1e6,
                100.0 * double(std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) /
                    double(bytes.size()));
    std::vector<char> copy(bytes.size());
    volatile std::size_t sink = 0;
    double memcpy_seconds = best_seconds([&] {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        sink = sink + std::size_t(copy[copy.size() / 2]);
    });
    const double mb = double(bytes.size()) / 1e6;
    std::printf("  %-38s %7s %8s %8s %7s\n", "", "MB/s", "x iconv", "memcpy x", "CPU ms");
    auto row = [&](const std::string& name, Timing timing, double iconv_seconds) {
        std::printf("  %-38s %7.0f", name.c_str(), mb / timing.seconds);
        if (iconv_seconds > 0)
            std::printf(" %8.2f %8.1f", iconv_seconds / timing.seconds, timing.seconds / memcpy_seconds);
        if (timing.cpu > 0)
            std::printf(" %7.0f", timing.cpu * 1e3);
        std::printf("\n");
    };
    row("memcpy", {memcpy_seconds, 0}, 0);

    const std::vector<Path> paths = porlak::cp932::available_paths();
    const Path fastest = paths.back();
    auto name = [](const char* what, Path path, Pages pages) {
        return std::string("porlak ") + what + ", " + porlak::cp932::path_name(path) +
               (pages == Pages::as_written ? ", one thread" : ", page warmer");
    };
    const Split split = porlak::cp932::machine_split();
    const Split text_split = porlak::cp932::machine_split(porlak::cp932::kEncodeChunk);
    const std::string all_cores = " on " + std::to_string(split.threads) + " threads";

    // Each converter writes a freshly allocated result, as a load or a save must.
    const std::u16string decoded = porlak::cp932::decode(bytes);
    Result result;
    Timing iconv_decode = best_timing([&] {
        std::u16string out(bytes.size() + 16, u'\0');
        sink = sink + iconv_convert("UTF-16LE", "CP932", bytes.data(), bytes.size(),
                                    reinterpret_cast<char*>(out.data()), out.size() * 2);
    });
    row("iconv CP932 -> UTF-16", iconv_decode, iconv_decode.seconds);
    row("touching a fresh result only", {touch_seconds<std::u16string>(decoded.size()), 0}, iconv_decode.seconds);
    for (Path path : paths) {
        Timing t = best_timing([&] { sink = sink + porlak::cp932::decode(bytes, path).size(); });
        row(name("decode", path, Pages::warmed_ahead), t, iconv_decode.seconds);
    }
    Timing all = best_timing([&] { sink = sink + porlak::cp932::decode(bytes, fastest, split).size(); });
    row(std::string("porlak decode, ") + porlak::cp932::path_name(fastest) + all_cores, all, iconv_decode.seconds);
    result.decode = iconv_decode.seconds / all.seconds;
    result.decode_memcpy = all.seconds / memcpy_seconds;
    Timing alone = best_timing([&] { sink = sink + porlak::cp932::decode(bytes, fastest, Pages::as_written).size(); });
    row(name("decode", fastest, Pages::as_written), alone, iconv_decode.seconds);

    Timing iconv_encode = best_timing([&] {
        std::string out(decoded.size() * 2, '\0');
        sink = sink + iconv_convert("CP932", "UTF-16LE", reinterpret_cast<const char*>(decoded.data()),
                                    decoded.size() * 2, out.data(), out.size());
    });
    row("iconv UTF-16 -> CP932", iconv_encode, iconv_encode.seconds);
    row("touching a fresh result only", {touch_seconds<std::string>(bytes.size()), 0}, iconv_encode.seconds);
    auto encode_size = [&](Path path, Pages pages) {
        return porlak::cp932::encode(decoded, path, pages).value().size();
    };
    for (Path path : paths) {
        Timing t = best_timing([&] { sink = sink + encode_size(path, Pages::warmed_ahead); });
        row(name("encode", path, Pages::warmed_ahead), t, iconv_encode.seconds);
    }
    const std::u16string_view whole[] = {decoded};
    all = best_timing([&] { sink = sink + porlak::cp932::encode(whole, fastest, text_split).value().size(); });
    row(std::string("porlak encode, ") + porlak::cp932::path_name(fastest) + all_cores, all, iconv_encode.seconds);
    result.encode = iconv_encode.seconds / all.seconds;
    result.encode_memcpy = all.seconds / memcpy_seconds;
    // As the memo holds a text, in pieces; 64 KiB each here.
    std::vector<std::u16string_view> pieces;
    for (std::size_t at = 0; at < decoded.size(); at += std::size_t(1) << 15)
        pieces.push_back(std::u16string_view(decoded).substr(at, std::size_t(1) << 15));
    Timing in_pieces =
        best_timing([&] { sink = sink + porlak::cp932::encode(pieces, fastest, text_split).value().size(); });
    row(std::string("porlak encode, 64 KiB pieces") + all_cores, in_pieces, iconv_encode.seconds);
    alone = best_timing([&] { sink = sink + encode_size(fastest, Pages::as_written); });
    row(name("encode", fastest, Pages::as_written), alone, iconv_encode.seconds);
    return result;
}

}  // namespace

int main()
{
    std::printf("x iconv: how many times faster than iconv; memcpy x: how many times faster memcpy is\n");
    std::printf("decode and encode run the row on all threads\n\n");
    Result japanese = measure("Japanese text", porlak::bench::japanese_text(std::size_t(55) << 20));
    std::printf("\n");
    Result ascii =
        measure("ASCII-heavy text (CSV, logs, source code)", porlak::bench::ascii_heavy_text(std::size_t(95) << 20));
    bool met = japanese.decode >= 4 && japanese.encode >= 4 && ascii.decode >= 4 && ascii.encode >= 4;
    std::printf("\ngoal (>= 4x iconv both ways on both texts): %s\n", met ? "met" : "NOT met");
    const double slowest =
        std::max({japanese.decode_memcpy, japanese.encode_memcpy, ascii.decode_memcpy, ascii.encode_memcpy});
    std::printf("goal (at least half of memcpy's throughput both ways on both texts): %s, at worst memcpy x %.2f\n",
                slowest <= 2 ? "met" : "NOT met", slowest);
    return 0;
}
