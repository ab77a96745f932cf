// The peak memory of a save of the memo's text, in bytes of memory per byte written, the
// text itself counted: from a flat copy of the whole text, as the window saved before, and
// from the text's pieces as the memo holds them. Each save runs in a process of its own,
// which holds the text in pieces of 32 Ki units, as the memo's tree does.
// build/bench/save/save_memory_bench [MiB ...] [--folder=F] [--pieces-only]; 256 MiB by
// default. The flat copy holds five bytes per byte at its peak: --pieces-only leaves it out
// of runs too big for that.
#include "generated_text.h"
#include "memo_text.h"
#include "pieces_text.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPiece = std::size_t(1) << 15;

using Pieces = porlak::testing::PiecesText;

// A field of /proc/self/status, in bytes.
std::size_t status_bytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::stoull(line.substr(std::strlen(field) + 1)) * 1024;
    return 0;
}

// Lines of the given words, about `bytes` long once written, held in pieces.
std::vector<std::u16string> text_in_pieces(std::span<const std::u16string> words, std::size_t units)
{
    std::vector<std::u16string> pieces;
    const std::u16string flat = porlak::bench::lines_of_pieces(words, units, 1225);
    for (std::size_t at = 0; at < flat.size(); at += kPiece)
        pieces.push_back(flat.substr(at, kPiece));
    return pieces;
}

enum class Way { flattened, from_pieces };

// Saves in a child process; prints the peak memory there per byte written.
void measure(std::span<const std::u16string> words, std::size_t units, Way way, const fs::path& file)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        Pieces text(text_in_pieces(words, units));
        // The peak from here on: the text, and what the save holds besides.
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::size_t before = status_bytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        porlak::Status saved;
        if (way == Way::flattened) {
            std::u16string flat;
            flat.reserve(text.size());
            text.read([&](std::u16string_view piece) { flat += piece; });
            saved = porlak::save_memo_text(file, flat);
        } else {
            saved = porlak::save_memo_text(file, text);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!saved.ok()) {
            std::printf("  the save failed: %s\n", saved.failure().reason.c_str());
            std::_Exit(1);
        }
        const double written = double(fs::file_size(file));
        // What the save holds besides the text: its bytes, or no more than a part of them.
        const double peak = double(status_bytes("VmHWM:"));
        const double besides = peak - double(before);
        std::printf("  %-22s %7.0f MiB written  peak %5.2f bytes per byte (text held %4.2f, %6.1f MiB more)  %6.2f s\n",
                    way == Way::flattened ? "flattened, then saved" : "saved from the pieces",
                    written / double(1 << 20), peak / written, double(before) / written, besides / double(1 << 20),
                    seconds);
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove(file);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path folder = fs::temp_directory_path();
    std::vector<std::size_t> sizes;
    std::vector<Way> ways{Way::flattened, Way::from_pieces};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--folder="))
            folder = arg.substr(9);
        else if (arg == "--pieces-only")
            ways = {Way::from_pieces};
        else
            sizes.push_back(std::stoull(arg));
    }
    if (sizes.empty())
        sizes.push_back(256);
    const fs::path file = folder / "porlak-save-memory-bench.txt";
    const std::u16string ascii[] = {u"int main(void) ", u"{ return 0; } ", u"// comment ", u"path/to/file.txt ",
                                    u"2026-12-18,"};
    const std::u16string japanese[] = {u"吾輩は猫である。",
                                       u"名前はまだ無い。",
                                       u"東京都千代田区",
                                       u"「こんにちは」と言った。",
                                       u"ﾃｽﾄﾃﾞｰﾀ",
                                       u"ABC-123 ",
                                       u"、"};
    for (std::size_t mib : sizes) {
        const std::size_t bytes = mib << 20;
        // ASCII lines write a byte a unit (and two for each break); Japanese about 1.9.
        std::printf("ASCII text, about %zu MiB written:\n", mib);
        for (Way way : ways)
            measure(ascii, bytes - bytes / 24, way, file);
        std::printf("Japanese text, about %zu MiB written:\n", mib);
        for (Way way : ways)
            measure(japanese, bytes / 2 - bytes / 40, way, file);
    }
    return 0;
}
