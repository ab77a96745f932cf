// The memo against Qt's plain-text widget on the files that freeze it, each scenario in a
// fresh process so that memory figures start from the same place.
//
//   memo_bench [--no-plain]     generates the files, runs every scenario, prints the table
//
// Baselines measured in the same run: reading and decoding the file (load_memo_text), and
// QPlainTextEdit fed the same decoded text (--no-plain leaves it out: it needs minutes).
#include "cp932.h"
#include "memo_text.h"
#include "text_memo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024;
}

long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// --- Test files -------------------------------------------------------------------------

class Random {
public:
    std::uint32_t next() { return state_ = state_ * 1664525u + 1013904223u, state_ >> 8; }
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint32_t state_ = 12345;
};

const std::u16string kKanji =
    u"日本語文字列表示編集保存読込画面行末端中央速度試験東京大阪名古屋京都神戸福岡札幌仙台"
    u"新旧上下左右前後内外高低長短早遅明暗白黒赤青黄緑春夏秋冬朝昼夜今昔年月日時分秒週間";

// Japanese prose: kana and kanji with now and then a few ASCII characters.
std::u16string japaneseRun(Random& random, std::size_t characters)
{
    std::u16string text;
    while (text.size() < characters) {
        std::uint32_t pick = random.below(100);
        if (pick < 40)
            text.push_back(char16_t(0x3041 + random.below(83)));
        else if (pick < 55)
            text.push_back(char16_t(0x30A1 + random.below(86)));
        else if (pick < 88)
            text.push_back(kKanji[random.below(std::uint32_t(kKanji.size()))]);
        else if (pick < 94)
            text.push_back(pick % 2 ? u'、' : u'。');
        else
            text.push_back(char16_t(u'a' + random.below(26)));
    }
    return text;
}

void writeCp932(const fs::path& path, const std::u16string& text)
{
    auto encoded = porlak::cp932::encode(text);
    std::ofstream(path, std::ios::binary) << std::get<std::string>(encoded);
}

// About 100 MB of Japanese text in lines of about 80 bytes.
void writeBigFile(const fs::path& path)
{
    Random random;
    std::u16string text;
    text.reserve(52u << 20);
    while (text.size() < (50u << 20)) {
        text += japaneseRun(random, 30 + random.below(20));
        text.push_back(u'\n');
    }
    writeCp932(path, text);
}

// About 20 MB in lines of about 1 MB: minified pages with Japanese content.
void writeLongLineFile(const fs::path& path)
{
    Random random;
    std::u16string text;
    for (int line = 0; line < 20; ++line) {
        std::size_t start = text.size();
        while (text.size() - start < 700000) {
            text += u"<p class=\"t\">";
            text += japaneseRun(random, 20 + random.below(40));
            text += u"</p>";
        }
        text.push_back(u'\n');
    }
    writeCp932(path, text);
}

// --- One scenario, in a child process -----------------------------------------------------

// What the scenario measured, one "name value" a line.
std::map<std::string, double> results;

std::u16string load(const fs::path& path)
{
    auto text = porlak::load_memo_text(path);
    if (!text.ok()) {
        std::fprintf(stderr, "can't load %s: %s\n", path.c_str(), text.failure().reason.c_str());
        std::exit(1);
    }
    return std::move(text.value());
}

// The editor under test behind one interface.
struct Editor {
    virtual ~Editor() = default;
    virtual QWidget* widget() = 0;
    virtual void setText(std::u16string text) = 0;
    virtual void setStyle(TScrollStyle style) = 0;
    virtual void placeCaret(std::size_t pos) = 0;
    virtual std::size_t textSize() = 0;
    void paint()
    {
        widget()->repaint();
        QApplication::processEvents();
    }
};

struct Ours : Editor {
    TextMemo memo;
    QWidget* widget() override { return &memo; }
    void setText(std::u16string text) override { memo.setMemoText(std::move(text)); }
    void setStyle(TScrollStyle style) override { memo.setScrollBars(style); }
    void placeCaret(std::size_t pos) override { memo.select(pos, pos); }
    std::size_t textSize() override { return memo.memoText().size(); }
};

// Qt's widget set up as the window's first memo was: the decoded text as one QString.
struct Plain : Editor {
    QPlainTextEdit edit;
    QWidget* widget() override { return &edit; }
    void setText(std::u16string text) override
    {
        edit.setPlainText(QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())));
    }
    void setStyle(TScrollStyle style) override
    {
        edit.setHorizontalScrollBarPolicy(shows_horizontal_bar(style) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit.setVerticalScrollBarPolicy(shows_vertical_bar(style) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit.setLineWrapMode(wraps_lines(style) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    void placeCaret(std::size_t pos) override
    {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(int(pos));
        edit.setTextCursor(cursor);
    }
    std::size_t textSize() override { return std::size_t(edit.document()->characterCount() - 1); }
};

double percentile99(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::size_t index = std::size_t(std::ceil(0.99 * double(samples.size()))) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

// Typing one character at a time where the caret is, each key until its paint is done.
double keyP99(Editor& editor, int presses)
{
    for (int i = 0; i < 3; ++i) {  // the first presses bring the caret's place into view
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(editor.widget(), &down);
        editor.paint();
    }
    std::vector<double> samples;
    for (int i = 0; i < presses; ++i) {
        auto start = Clock::now();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(editor.widget(), &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(editor.widget(), &up);
        editor.paint();
        samples.push_back(secondsSince(start) * 1000);
    }
    return percentile99(samples);
}

std::unique_ptr<Editor> makeEditor(bool ours)
{
    std::unique_ptr<Editor> editor;
    if (ours)
        editor = std::make_unique<Ours>();
    else
        editor = std::make_unique<Plain>();
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPixelSize(12);
    editor->widget()->setFont(font);
    editor->widget()->resize(385, 433);
    editor->widget()->show();
    editor->paint();
    return editor;
}

void runDecode(const fs::path& file)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        std::u16string text = load(file);
        best = std::min(best, secondsSince(start));
    }
    results["decode_s"] = best;
}

// Load and first paint, memory, key presses at the end and in the middle, style switches.
void runBig(const fs::path& file, bool ours)
{
    auto editor = makeEditor(ours);
    editor->setStyle(ssBoth);
    editor->paint();
    long before = residentBytes();
    auto start = Clock::now();
    editor->setText(load(file));
    editor->paint();
    results["load_paint_s"] = secondsSince(start);
    results["bytes_per_byte"] = double(residentBytes() - before) / double(fs::file_size(file));
    results["peak_bytes_per_byte"] = double(peakResidentBytes() - before) / double(fs::file_size(file));

    std::size_t size = editor->textSize();
    int presses = ours ? 300 : 100;
    editor->placeCaret(size);
    results["key_end_p99_ms"] = keyP99(*editor, presses);
    editor->placeCaret(size / 2);
    results["key_middle_p99_ms"] = keyP99(*editor, presses);

    double worst = 0;
    for (TScrollStyle style : {ssHorizontal, ssNone, ssVertical, ssBoth}) {
        auto switch_start = Clock::now();
        editor->setStyle(style);
        editor->paint();
        worst = std::max(worst, secondsSince(switch_start));
    }
    results["switch_worst_ms"] = worst * 1000;
}

// Long lines, with and without wrapping: load and first paint, key presses.
void runLongLines(const fs::path& file, bool ours, TScrollStyle style)
{
    auto editor = makeEditor(ours);
    editor->setStyle(style);
    editor->paint();
    auto start = Clock::now();
    editor->setText(load(file));
    editor->paint();
    results["load_paint_s"] = secondsSince(start);

    std::size_t size = editor->textSize();
    int presses = ours ? 300 : (wraps_lines(style) ? 50 : 10);
    editor->placeCaret(size);
    results["key_end_p99_ms"] = keyP99(*editor, presses);
    editor->placeCaret(size / 2 + 350000);  // the middle of the middle line
    results["key_middle_p99_ms"] = keyP99(*editor, presses);
}

int child(const std::string& scenario, const fs::path& file, int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"), {QStringLiteral("IPAMincho"), QStringLiteral("IPAPMincho")});
    bool ours = scenario.rfind("ours", 0) == 0;
    if (scenario == "decode")
        runDecode(file);
    else if (scenario.ends_with("big"))
        runBig(file, ours);
    else if (scenario.ends_with("long_nowrap"))
        runLongLines(file, ours, ssBoth);
    else
        runLongLines(file, ours, ssNone);
    for (const auto& [name, value] : results)
        std::printf("%s %.6f\n", name.c_str(), value);
    return 0;
}

// --- The driver ---------------------------------------------------------------------------

std::map<std::string, double> runChild(const std::string& self, const std::string& scenario, const fs::path& file)
{
    std::fprintf(stderr, "  %s ...\n", scenario.c_str());
    std::string command = "'" + self + "' --child " + scenario + " '" + file.string() + "'";
    std::map<std::string, double> values;
    FILE* pipe = popen(command.c_str(), "r");
    char name[128];
    double value;
    while (pipe && std::fscanf(pipe, "%127s %lf", name, &value) == 2)
        values[name] = value;
    if (!pipe || pclose(pipe) != 0)
        std::fprintf(stderr, "  %s failed\n", scenario.c_str());
    return values;
}

std::string figure(const std::map<std::string, double>& values, const std::string& name, const char* format)
{
    auto it = values.find(name);
    if (it == values.end())
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, it->second);
    return text;
}

void row(const char* what, const std::string& ours, const std::string& plain, const std::string& ratio,
         const char* goal)
{
    std::printf("%-48s %10s %15s %11s   %s\n", what, ours.c_str(), plain.c_str(), ratio.c_str(), goal);
}

std::string ratio(double a, double b)
{
    if (!(a > 0) || !(b > 0))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--child")
        return child(argv[2], argv[3], argc, argv);
    bool with_plain = !(argc >= 2 && std::string(argv[1]) == "--no-plain");

    char folder_template[] = "/tmp/memo_bench_XXXXXX";
    fs::path folder = mkdtemp(folder_template);
    fs::path big = folder / "big.txt", long_lines = folder / "long_lines.htm";
    std::fprintf(stderr, "writing test files in %s\n", folder.c_str());
    writeBigFile(big);
    writeLongLineFile(long_lines);
    std::string self = fs::read_symlink("/proc/self/exe");

    auto decode_big = runChild(self, "decode", big);
    auto decode_long = runChild(self, "decode", long_lines);
    auto ours_big = runChild(self, "ours_big", big);
    auto ours_nowrap = runChild(self, "ours_long_nowrap", long_lines);
    auto ours_wrap = runChild(self, "ours_long_wrap", long_lines);
    std::map<std::string, double> plain_big, plain_nowrap, plain_wrap;
    if (with_plain) {
        plain_big = runChild(self, "plain_big", big);
        plain_wrap = runChild(self, "plain_long_wrap", long_lines);
        plain_nowrap = runChild(self, "plain_long_nowrap", long_lines);
    }
    double big_mb = double(fs::file_size(big)) / 1e6, long_mb = double(fs::file_size(long_lines)) / 1e6;
    fs::remove_all(folder);

    auto get = [](std::map<std::string, double>& values, const char* name) {
        auto it = values.find(name);
        return it == values.end() ? 0.0 : it->second;
    };
    std::printf("\nFiles: %.1f MB of Japanese text in lines of about 80 bytes; %.1f MB in 20 lines of "
                "about 1 MB.\nBaseline: reading and decoding them takes %.3f s and %.3f s.\n\n",
                big_mb, long_mb, get(decode_big, "decode_s"), get(decode_long, "decode_s"));
    row("", "TextMemo", "QPlainTextEdit", "plain/ours", "goal");
    double decode = get(decode_big, "decode_s");
    row("100 MB load + first paint, s", figure(ours_big, "load_paint_s", "%.3f"),
        figure(plain_big, "load_paint_s", "%.3f"), ratio(get(plain_big, "load_paint_s"), get(ours_big, "load_paint_s")),
        "plain/ours >= 5");
    row("  the same / read+decode", ratio(get(ours_big, "load_paint_s"), decode),
        ratio(get(plain_big, "load_paint_s"), decode), "", "ours <= 2");
    row("100 MB memory after load, bytes per byte", figure(ours_big, "bytes_per_byte", "%.2f"),
        figure(plain_big, "bytes_per_byte", "%.2f"), "", "ours <= 3");
    row("  peak while loading, bytes per byte", figure(ours_big, "peak_bytes_per_byte", "%.2f"),
        figure(plain_big, "peak_bytes_per_byte", "%.2f"), "", "");
    struct Key {
        const char* what;
        std::map<std::string, double>* ours;
        std::map<std::string, double>* plain;
        const char* name;
    };
    const Key keys[] = {
        {"100 MB key press at the end, p99 ms", &ours_big, &plain_big, "key_end_p99_ms"},
        {"100 MB key press in the middle, p99 ms", &ours_big, &plain_big, "key_middle_p99_ms"},
        {"1 MB lines, no wrap: key at the end, p99 ms", &ours_nowrap, &plain_nowrap, "key_end_p99_ms"},
        {"1 MB lines, no wrap: key in the middle, p99 ms", &ours_nowrap, &plain_nowrap, "key_middle_p99_ms"},
        {"1 MB lines, wrap: key at the end, p99 ms", &ours_wrap, &plain_wrap, "key_end_p99_ms"},
        {"1 MB lines, wrap: key in the middle, p99 ms", &ours_wrap, &plain_wrap, "key_middle_p99_ms"},
    };
    for (const Key& key : keys)
        row(key.what, figure(*key.ours, key.name, "%.2f"), figure(*key.plain, key.name, "%.2f"),
            ratio(get(*key.plain, key.name), get(*key.ours, key.name)), "ours <= 16");
    row("100 MB scroll-bar switch, worst of 4, ms", figure(ours_big, "switch_worst_ms", "%.1f"),
        figure(plain_big, "switch_worst_ms", "%.1f"),
        ratio(get(plain_big, "switch_worst_ms"), get(ours_big, "switch_worst_ms")), "ours <= 100");
    row("1 MB lines, no wrap: load + first paint, s", figure(ours_nowrap, "load_paint_s", "%.3f"),
        figure(plain_nowrap, "load_paint_s", "%.3f"),
        ratio(get(plain_nowrap, "load_paint_s"), get(ours_nowrap, "load_paint_s")), "");
    row("1 MB lines, wrap: load + first paint, s", figure(ours_wrap, "load_paint_s", "%.3f"),
        figure(plain_wrap, "load_paint_s", "%.3f"),
        ratio(get(plain_wrap, "load_paint_s"), get(ours_wrap, "load_paint_s")), "");
    return 0;
}
