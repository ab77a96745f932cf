// Huge files loaded in the real window, from the click on the file's name to an idle
// window with the text painted, against glibc's iconv only converting the same bytes
// CP932 -> UTF-16 into a fresh buffer, measured in the same run. Every load and every
// baseline runs in a fresh process, so that its memory figures start from the same place.
//
//   load_bench [--sizes MiB,MiB...] [--runs n] [--folder path]
//
// The files (Japanese and ASCII text, just under each size) are generated into the folder
// (a new one under /tmp by default, removed at the end). The stages of a load are timed
// on their own as well: reading the file, decoding it, building the memo's text tree and
// guessing its rows; UTF-16 is the bytes per byte of file the decoded text needs alone.
#include "child_figures.h"
#include "codec/cp932.h"
#include "file_list_box.h"
#include "files/text_file.h"
#include "generated_text.h"
#include "memo_text.h"
#include "readmainF.h"
#include "resident_memory.h"
#include "sample_texts.h"
#include "text_memo.h"
#include "text_tree.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using porlak::bench::Figures;
using porlak::bench::peakResidentBytes;
using porlak::bench::residentBytes;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `measure` in a child process and returns what it measured; an empty map when the
// child failed.
Figures inChild(const std::function<Figures()>& measure)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::ostringstream out;
        for (const auto& [name, value] : measure())
            out << name << ' ' << value << '\n';
        const std::string text = out.str();
        if (::write(pipe_ends[1], text.data(), text.size()) != ssize_t(text.size()))
            std::_Exit(1);
        std::_Exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return porlak::bench::read_figures(text);
}

std::u16string asciiText(std::size_t target_units)
{
    const std::u16string pieces[] = {
        u"the ",   u"quick ", u"brown ", u"fox ",   u"jumps ", u"over ", u"lazy ",   u"dog ",  u"2026-12-18 ",
        u"error ", u"id=42 ", u"value,", u"\"x\",", u"{ ",     u"} ",    u"return ", u"0x1F ", u"; ",
    };
    return porlak::bench::lines_of_pieces(pieces, target_units, 1252);
}

// A file of whole lines of the text, repeated, just under `size` bytes.
void writeFile(const fs::path& path, const std::u16string& sample, std::uintmax_t size)
{
    const std::string block = porlak::cp932::encode(sample).value();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::uintmax_t written = 0;
    while (written < size) {
        std::size_t take = std::size_t(std::min<std::uintmax_t>(block.size(), size - written));
        if (take < block.size())
            take = block.rfind('\n', take - 1) + 1;
        if (take == 0 || std::fwrite(block.data(), 1, take, file) != take)
            break;
        written += take;
    }
    std::fclose(file);
}

Figures iconvSeconds(const fs::path& path)
{
    porlak::Result<std::string> bytes = porlak::read_file(path, UINT64_MAX);
    if (!bytes.ok())
        return {};
    const std::string& in = bytes.value();
    // Room for the worst case, never touched before iconv writes it.
    const std::size_t room = in.size() * 2 + 16;
    std::unique_ptr<char[]> out(new char[room]);
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    char* ip = const_cast<char*>(in.data());
    char* op = out.get();
    std::size_t il = in.size(), ol = room;
    const auto start = Clock::now();
    const std::size_t converted = iconv(cd, &ip, &il, &op, &ol);
    const double seconds = secondsSince(start);
    iconv_close(cd);
    if (converted == std::size_t(-1)) {
        std::perror("iconv");
        return {};
    }
    return {{"iconv_s", seconds}};
}

// Each stage of a load as the window runs it, the bytes freed before the tree is built.
Figures stageSeconds(const fs::path& path)
{
    Figures figures;
    auto start = Clock::now();
    porlak::Result<std::string> bytes = porlak::read_file(path, porlak::kMemoCapacity);
    if (!bytes.ok())
        return {};
    figures["read_s"] = secondsSince(start);
    std::string held = std::move(bytes.value());
    start = Clock::now();
    std::u16string text = porlak::cp932::decode(held);
    figures["decode_s"] = secondsSince(start);
    // What UTF-16 alone needs, the least the memo can hold the text in.
    figures["utf16_per_byte"] = 2.0 * double(text.size()) / double(held.size());
    std::string().swap(held);
    start = Clock::now();
    porlak::memo::TextTree tree(std::move(text));
    figures["tree_s"] = secondsSince(start);
    start = Clock::now();
    tree.trackRows(40);
    figures["rows_s"] = secondsSince(start);
    return figures;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

Figures windowLoad(const fs::path& path, int argc, char** argv)
{
    const fs::path cache = path.parent_path() / "cache";
    fs::create_directories(cache);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    fs::current_path(path.parent_path());
    QApplication application(argc, argv);
    porlak::Treadmain window;
    if (!window.startBrowsing().ok())
        return {};
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    window.activateWindow();
    // A refusal shows a box that waits for an answer: the load failed.
    QTimer refusal;
    QObject::connect(&refusal, &QTimer::timeout, [] {
        if (QApplication::activeModalWidget()) {
            std::fprintf(stderr, "the window refused the file\n");
            std::_Exit(2);
        }
    });
    refusal.start(100);
    QCoreApplication::processEvents();

    const auto names = window.FileListBox->entryNames();
    const auto entry = std::find(names.begin(), names.end(), path.filename().native());
    if (entry == names.end())
        return {};
    PaintCounter counter;
    window.Memo_main->viewport()->installEventFilter(&counter);
    const long before = residentBytes();
    const double size = double(fs::file_size(path));

    const auto start = Clock::now();
    const QRect bounds =
        window.FileListBox->visualRect(window.FileListBox->model()->index(int(entry - names.begin()), 0));
    QTest::mouseClick(window.FileListBox->viewport(), Qt::LeftButton, {}, bounds.center());
    while (counter.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    const double seconds = secondsSince(start);
    if (window.Memo_main->lineCount() < 2)
        return {};
    return {{"window_s", seconds},
            {"bytes_per_byte", double(residentBytes() - before) / size},
            {"peak_bytes_per_byte", double(peakResidentBytes() - before) / size}};
}

std::vector<int> parseSizes(const char* list)
{
    std::vector<int> sizes;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        sizes.push_back(std::atoi(item.c_str()));
    return sizes;
}

// The best of the runs for times, the most for memory.
void keep(Figures& kept, const Figures& run)
{
    for (const auto& [name, value] : run) {
        auto [place, fresh] = kept.emplace(name, value);
        if (!fresh)
            place->second = name.ends_with("_s") ? std::min(place->second, value) : std::max(place->second, value);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> sizes{256, 1024};
    int runs = 2;
    fs::path folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0)
            sizes = parseSizes(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--folder") == 0)
            folder = argv[i + 1];
    }
    const bool own_folder = folder.empty();
    if (own_folder) {
        char name[] = "/tmp/load_bench.XXXXXX";
        if (!::mkdtemp(name)) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = name;
    }
    std::printf("capacity %ju MiB, %d runs each (best time, most memory)\n", porlak::kMemoCapacity >> 20, runs);
    std::printf("%-16s %7s %8s %7s %7s %8s %8s %7s %7s %7s %6s\n", "file", "read s", "decode s", "tree s", "rows s",
                "iconv s", "window s", "x iconv", "UTF-16", "bytes/B", "peak");
    for (int mib : sizes) {
        for (const char* kind : {"japanese", "ascii"}) {
            const fs::path file = folder / (std::string(kind) + "-" + std::to_string(mib) + ".txt");
            const std::uintmax_t size = std::uintmax_t(mib) << 20;
            inChild([&] {
                // About two bytes a unit for the Japanese text, one for the ASCII.
                const bool japanese = std::strcmp(kind, "japanese") == 0;
                writeFile(file, japanese ? porlak::bench::japanese_text(16 << 20) : asciiText(32 << 20), size);
                return Figures{};
            });
            Figures figures;
            for (int run = 0; run < runs; ++run) {
                keep(figures, inChild([&] { return iconvSeconds(file); }));
                keep(figures, inChild([&] { return stageSeconds(file); }));
                keep(figures, inChild([&] { return windowLoad(file, argc, argv); }));
            }
            auto shown = [&](const char* name) { return figures.contains(name) ? figures[name] : -1.0; };
            std::printf("%-16s %7.3f %8.3f %7.3f %7.3f %8.3f %8.3f %7.3f %7.3f %7.3f %6.3f\n", file.filename().c_str(),
                        shown("read_s"), shown("decode_s"), shown("tree_s"), shown("rows_s"), shown("iconv_s"),
                        shown("window_s"), shown("window_s") / shown("iconv_s"), shown("utf16_per_byte"),
                        shown("bytes_per_byte"), shown("peak_bytes_per_byte"));
            std::fflush(stdout);
            fs::remove(file);
        }
    }
    if (own_folder)
        fs::remove_all(folder);
    return 0;
}
