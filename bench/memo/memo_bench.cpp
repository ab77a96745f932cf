// The memo against Qt's plain-text widget on the files that freeze it, each case in a
// fresh process so that memory figures start from the same place.
//
//   memo_bench [--no-plain] [--only case,case...] [--plain-limit seconds] [--list]
//
// Baselines measured in the same run: reading and decoding each file (load_memo_text),
// and QPlainTextEdit fed the same decoded text. Each case of the plain widget is stopped
// after --plain-limit seconds (60 by default); what it did not reach shows as "> 60 s".
#include "best_time.h"
#include "codec/cp932.h"
#include "memo_text.h"
#include "qstring_utf16.h"
#include "recovery/file_stamp.h"
#include "recovery/recovery_copy.h"
#include "text_memo.h"
#include "tree_text_source.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Linux gives ru_maxrss in KiB, hence the factor. It is a high-water mark for the whole life of
// the process and doesn't fall when memory is freed, so it describes one load only because each
// case has its own process.
long peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024;
}

// The first two fields of statm are the total and the resident size, both counted in pages.
long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// --- Test files -------------------------------------------------------------------------

class Random {
public:
    // A linear congruential step that wraps at 32 bits; the comma expression stores the new state
    // and then returns it without its low 8 bits. Those are dropped because the low bits of such a
    // generator repeat after short periods.
    std::uint32_t next() { return state_ = state_ * 1664525u + 1013904223u, state_ >> 8; }
    // Gives 0 to n - 1. n must not be zero, and values come from a 24-bit range, so n should stay
    // far below 16 million for an even spread.
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    // A fixed start: each new Random yields the same sequence, so a test file has the same content
    // in each run.
    std::uint32_t state_ = 12345;
};

const std::u16string kKanji = u"日本語文字列表示編集保存読込画面行末端中央速度試験東京大阪名古屋京都神戸福岡札幌仙台"
                              u"新旧上下左右前後内外高低長短早遅明暗白黒赤青黄緑春夏秋冬朝昼夜今昔年月日時分秒週間";

// Japanese prose: kana and kanji with now and then a few ASCII characters, appended.
void appendJapanese(std::u16string& text, Random& random, std::size_t characters)
{
    // The end is fixed on entry and each branch below appends exactly one unit, so the text grows
    // by exactly the number of characters asked for.
    for (std::size_t end = text.size() + characters; text.size() < end;) {
        // Out of 100 draws about 40 are hiragana, 15 katakana, 33 kanji from the table, 6
        // punctuation and 6 letters. The kana ranges end at U+3093 and U+30F6, the last ones CP932
        // can hold, which matters because writeCp932 takes the encoded result without checking it.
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
}

// About `mb` MB of Japanese text in lines of about 80 bytes.
std::u16string linesOfJapanese(std::size_t mb)
{
    Random random;
    std::u16string text;
    // Shifting by 19 is 2^20 bytes over two bytes a character: 100 gives 52,428,800 units. Letters
    // and line breaks take one byte in CP932, so the file comes out a little smaller.
    text.reserve(mb << 19);
    while (text.size() < (mb << 19)) {
        appendJapanese(text, random, 30 + random.below(20));
        text.push_back(u'\n');
    }
    return text;
}

// Lines of eight ASCII letters, `bytes` bytes in all once each break is written as CR LF.
std::u16string linesOfAscii(std::size_t bytes)
{
    Random random;
    std::u16string text;
    // A line is ten bytes with CR LF but nine units here, where the break is a single U+000A. For
    // 250 MiB that is 26,214,400 lines and 235,929,600 units.
    text.reserve(bytes / 10 * 9);
    for (std::size_t line = 0; line < bytes / 10; ++line) {
        for (int i = 0; i < 8; ++i)
            text.push_back(char16_t(u'a' + random.below(26)));
        text.push_back(u'\n');
    }
    return text;
}

// Binary mode keeps the encoded bytes as they are. The text must be fully encodable, since value()
// is taken with no test for failure.
void writeCp932(const fs::path& path, const std::u16string& text)
{
    std::ofstream(path, std::ios::binary) << porlak::cp932::encode(text).value();
}

// The files, each written when a chosen case first needs it.
struct TestFile {
    // The key that ties a file to its cases: Case::file has to equal one of these names, or the
    // driver finds nothing to write for that case.
    const char* name;
    const char* what;
    std::function<std::u16string()> make;
};

const TestFile kFiles[] = {
    {"big.txt", "100 MB of Japanese in lines of about 80 bytes", [] { return linesOfJapanese(100); }},
    {"long_lines.htm", "20 MB in 20 lines of about 1 MB",
     [] {
         Random random;
         std::u16string text;
         for (int line = 0; line < 20; ++line) {
             std::size_t start = text.size();
             // A line is counted in units and checked after each whole paragraph, so it runs past
             // 700,000 by less than one paragraph. The 17 tag characters take one byte each and
             // most of the others two, which brings the line to about 1 MB.
             while (text.size() - start < 700000) {
                 text += u"<p class=\"t\">";
                 appendJapanese(text, random, 20 + random.below(40));
                 text += u"</p>";
             }
             text.push_back(u'\n');
         }
         return text;
     }},
    {"line64.txt", "one line of 64 MB",
     [] {
         Random random;
         std::u16string text;
         // 32 Mi units, most of them two bytes in CP932, and no break anywhere.
         appendJapanese(text, random, std::size_t(32) << 20);
         return text;
     }},
    {"line200.txt", "one line of 200 MB",
     [] {
         Random random;
         std::u16string text;
         appendJapanese(text, random, std::size_t(100) << 20);
         return text;
     }},
    {"short.txt", "20 million lines of 6 bytes (120 MB)",
     [] {
         Random random;
         std::u16string text;
         // 20 million lines of three units are 60,000,000, which fits in the 62,914,560 reserved,
         // so the string doesn't have to grow while it is filled.
         text.reserve(std::size_t(60) << 20);
         for (int line = 0; line < 20'000'000; ++line) {
             appendJapanese(text, random, 2);
             text.push_back(u'\n');
         }
         // Without its last break the text has exactly 20 million lines; with it an empty line
         // would follow.
         text.pop_back();
         return text;
     }},
    {"ascii.txt", "250 MiB of ASCII in lines of 10 bytes", [] { return linesOfAscii(std::size_t(250) << 20); }},
    {"block.txt", "5,000 characters of Japanese in lines",
     [] {
         Random random;
         std::u16string text;
         while (text.size() < 5000) {
             appendJapanese(text, random, 30 + random.below(20));
             text.push_back(u'\n');
         }
         // The loop stops at the first whole line past 5,000, so the text is cut to exactly that
         // length. 30,000 pastes of it then add 150 million units.
         text.resize(5000);
         return text;
     }},
};

// --- The editors under test ----------------------------------------------------------------

std::u16string load(const fs::path& path)
{
    // A failed load ends the child with status 1, which runChild in the parent reports as a failed
    // case.
    auto text = porlak::load_memo_text(path);
    if (!text.ok()) {
        std::fprintf(stderr, "can't load %s: %s\n", path.c_str(), text.failure().reason.c_str());
        std::exit(1);
    }
    return std::move(text.value());
}

// The editor under test behind one interface.
struct Editor {
    // Needed because makeEditor hands out the concrete editors through a pointer to this base.
    virtual ~Editor() = default;
    virtual QAbstractScrollArea* widget() = 0;
    // Taken by value so that an editor able to adopt the string can move it in instead of copying
    // it.
    virtual void setText(std::u16string text) = 0;
    virtual void setStyle(TScrollStyle style) = 0;
    virtual void placeCaret(std::size_t pos) = 0;
    virtual std::size_t textSize() = 0;
    // The caret to the start of a line (from 0) and into view, as the window's Ctrl+G does.
    virtual std::size_t lineCount() = 0;
    virtual void goToLine(std::size_t line) = 0;
    void paint()
    {
        // repaint() draws before it returns, and processEvents() then runs work the widget has
        // queued for later. A clock stopped after this call therefore includes both. The viewport
        // is the part of a scroll area that shows its content.
        widget()->viewport()->repaint();
        QApplication::processEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        // The characters a key types travel in text, so a letter needs both its key code and its
        // text, while keys such as Enter or Ctrl+Z are sent with the code alone.
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(widget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(widget(), &up);
    }
};

// The cases about the recovery copy, block pastes and capacity cast an Editor to this type to
// reach memo directly, which is valid only when the editor was made with ours set.
struct Ours : Editor {
    porlak::TextMemo memo;
    QAbstractScrollArea* widget() override { return &memo; }
    void setText(std::u16string text) override { memo.setMemoText(std::move(text)); }
    void setStyle(TScrollStyle style) override { memo.setScrollBars(style); }
    void placeCaret(std::size_t pos) override { memo.select(pos, pos); }
    // The caret clamped to the end, without copying the text.
    std::size_t textSize() override
    {
        // This moves the caret to the end of the text and leaves it there, so a caller that cares
        // about the caret has to place it after asking for the size.
        memo.select(SIZE_MAX, SIZE_MAX);
        return memo.caretPosition();
    }
    std::size_t lineCount() override { return memo.lineCount(); }
    void goToLine(std::size_t line) override { memo.goToLine(line); }
};

// Qt's widget set up as the window's first memo was: the decoded text as one QString.
struct Plain : Editor {
    QPlainTextEdit edit;
    QAbstractScrollArea* widget() override { return &edit; }
    // The conversion to QString is part of what setText costs here, so it counts in this editor's
    // load time.
    void setText(std::u16string text) override { edit.setPlainText(porlak::to_qstring(text)); }
    void setStyle(TScrollStyle style) override
    {
        // The bars are forced on or off rather than shown as needed, so the visible area depends
        // on the style and not on the text.
        edit.setHorizontalScrollBarPolicy(shows_horizontal_bar(style) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit.setVerticalScrollBarPolicy(shows_vertical_bar(style) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit.setLineWrapMode(wraps_lines(style) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    void placeCaret(std::size_t pos) override
    {
        // textCursor() returns a copy. Moving it changes nothing on screen until it is handed back
        // with setTextCursor().
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(int(pos));
        edit.setTextCursor(cursor);
    }
    // A QTextDocument counts the separator that ends its last block as a character, even when it
    // is empty: an empty text has a count of 1 and so a size of 0.
    std::size_t textSize() override { return std::size_t(edit.document()->characterCount() - 1); }
    std::size_t lineCount() override { return std::size_t(edit.document()->blockCount()); }
    void goToLine(std::size_t line) override
    {
        // A number past the last block gives an invalid block, so callers have to keep line below
        // lineCount(), as editingSuite does with its clamp.
        QTextCursor cursor(edit.document()->findBlockByNumber(int(line)));
        edit.setTextCursor(cursor);
    }
};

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
    // Both editors get the same font and the same size in pixels, so they lay out and draw
    // comparable areas. Showing and painting once here keeps the start-up cost of the first paint
    // out of the measures.
    editor->widget()->resize(385, 433);
    editor->widget()->show();
    editor->paint();
    return editor;
}

// --- Measures ----------------------------------------------------------------------------

// Each figure is printed as soon as it is known, so that a case stopped at its time limit
// still tells what it reached.
void report(const std::string& name, double value)
{
    // The parent parses this output as pairs of a word and a number, so a name must contain no
    // blanks, and nothing else may be printed to stdout in a child.
    std::printf("%s %.6f\n", name.c_str(), value);
    std::fflush(stdout);
}

// The nearest-rank percentile. 100 samples give ceil(99) - 1 = 98, the second slowest; 50 give
// ceil(49.5) - 1 = 49, the slowest. Runs shorter than 100 thus report their worst sample. At least
// one sample is needed.
double percentile99(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::size_t index = std::size_t(std::ceil(0.99 * double(samples.size()))) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

// One user action, until its paint is done, in milliseconds.
double timed(Editor& editor, const std::function<void()>& action)
{
    auto start = Clock::now();
    action();
    editor.paint();
    return secondsSince(start) * 1000;
}

// Each press is painted before the next is sent, so a sample covers one key and its own paint, not
// a burst drawn together.
double pressesP99(Editor& editor, int presses, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  const QString& text = {})
{
    std::vector<double> samples;
    for (int i = 0; i < presses; ++i)
        samples.push_back(timed(editor, [&] { editor.press(key, modifiers, text); }));
    return percentile99(samples);
}

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int times;
};

// The presses of the whole script go into one set of samples. The two scripts of editingSuite have
// 49 and 34 presses, so each reports its single slowest press, whichever key that was.
double scriptP99(Editor& editor, const std::vector<Press>& script)
{
    std::vector<double> samples;
    for (const Press& press : script)
        for (int i = 0; i < press.times; ++i)
            samples.push_back(timed(editor, [&] { editor.press(press.key, press.modifiers); }));
    return percentile99(samples);
}

void loadTimed(Editor& editor, const fs::path& file, TScrollStyle style)
{
    // The style is applied and painted before the clock starts, so the figure holds no cost of
    // switching bars or wrapping.
    editor.setStyle(style);
    editor.paint();
    auto start = Clock::now();
    // Reading and decoding fall inside the clock, the same work that the decode baseline measures
    // alone, so the two can be divided.
    editor.setText(load(file));
    editor.paint();
    report("load_paint_s", secondsSince(start));
}

// Typing and Enter at the start of the text, where every later position moves; undo and
// redo of those Enters; caret moves, selection, going to lines (Ctrl+G), scroll steps.
void editingSuite(Editor& editor, int presses)
{
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier, kShift = Qt::ShiftModifier, kControl = Qt::ControlModifier;
    editor.placeCaret(0);
    editor.paint();
    report("key_ms", pressesP99(editor, presses, Qt::Key_A, kNone, QStringLiteral("a")));
    // The typed letters moved the caret on, so it goes back to the start before the Enters.
    editor.placeCaret(0);
    report("enter_ms", pressesP99(editor, presses, Qt::Key_Return));
    // As many undos as there were Enters, and then as many redos, so the text goes back and forth
    // over the same edits and ends with the new lines in place.
    report("undo_ms", pressesP99(editor, presses, Qt::Key_Z, kControl));
    report("redo_ms", pressesP99(editor, presses, Qt::Key_Z, kControl | kShift));
    editor.placeCaret(0);
    report("move_ms", scriptP99(editor, {{Qt::Key_Right, kNone, 10},
                                         {Qt::Key_Down, kNone, 10},
                                         {Qt::Key_PageDown, kNone, 5},
                                         {Qt::Key_End, kNone, 1},
                                         {Qt::Key_Home, kNone, 1},
                                         {Qt::Key_Left, kNone, 5},
                                         {Qt::Key_PageUp, kNone, 5},
                                         {Qt::Key_Up, kNone, 5},
                                         {Qt::Key_End, kControl, 1},
                                         {Qt::Key_Home, kControl, 1},
                                         {Qt::Key_Right, kControl, 5}}));
    editor.placeCaret(0);
    report("select_ms", scriptP99(editor, {{Qt::Key_Right, kShift, 10},
                                           {Qt::Key_Down, kShift, 10},
                                           {Qt::Key_PageDown, kShift, 5},
                                           {Qt::Key_End, kShift, 1},
                                           {Qt::Key_Home, kShift, 1},
                                           {Qt::Key_End, kControl | kShift, 1},
                                           {Qt::Key_Up, kShift, 5},
                                           {Qt::Key_Home, kControl | kShift, 1}}));
    // Counted after the Enters were redone, so it includes the lines they added.
    const std::size_t lines = editor.lineCount();
    std::vector<double> jumps;
    for (std::size_t line : {lines / 2, lines - 1, std::size_t(0), lines / 3, lines * 2 / 3, lines / 2 + 1, lines - 2})
        jumps.push_back(timed(editor, [&] { editor.goToLine(std::min(line, lines - 1)); }));
    report("goto_ms", percentile99(jumps));
    std::vector<double> samples;
    for (QScrollBar* bar : {editor.widget()->verticalScrollBar(), editor.widget()->horizontalScrollBar()}) {
        // A bar without a range has nothing to scroll, so it would only add idle samples that pull
        // the percentile down.
        if (bar->maximum() == 0)
            continue;
        // The bar clamps the value it is given, so a step near the end stops there.
        for (int i = 0; i < 10; ++i)
            samples.push_back(timed(editor, [&] { bar->setValue(bar->value() + bar->singleStep()); }));
        for (int i = 0; i < 10; ++i)
            samples.push_back(timed(editor, [&] { bar->setValue(bar->value() + bar->pageStep()); }));
        // Long jumps to the middle, the end and a third, ending back at the start.
        for (int to : {bar->maximum() / 2, bar->maximum(), bar->maximum() / 3, 0})
            samples.push_back(timed(editor, [&] { bar->setValue(to); }));
    }
    // percentile99 needs a sample, so when neither bar can move no figure is reported and the
    // table shows a dash.
    if (!samples.empty())
        report("scroll_ms", percentile99(samples));
}

// --- The cases ----------------------------------------------------------------------------

void runDecode(const fs::path& file)
{
    // The string is destroyed inside the timed call, so freeing it counts as well.
    report("decode_s", porlak::bench::best_seconds([&] { std::u16string text = load(file); }));
}

// Load and first paint, memory, key presses at the end and in the middle, style switches.
void runBig(Editor& editor, const fs::path& file, bool ours)
{
    editor.setStyle(ssBoth);
    editor.paint();
    // Taken after the empty editor has been shown, so the memory of Qt, the fonts and the window
    // is left out of the figures per byte.
    long before = residentBytes();
    auto start = Clock::now();
    editor.setText(load(file));
    editor.paint();
    report("load_paint_s", secondsSince(start));
    // The divisor is the size on disk. A two-byte CP932 character is also one two-byte UTF-16
    // unit, so holding this text once as plain UTF-16 would cost about 1 byte per byte.
    report("bytes_per_byte", double(residentBytes() - before) / double(fs::file_size(file)));
    report("peak_bytes_per_byte", double(peakResidentBytes() - before) / double(fs::file_size(file)));

    std::size_t size = editor.textSize();
    // With 300 presses the percentile passes over the three slowest, with 100 over the single
    // slowest.
    int presses = ours ? 300 : 100;
    editor.placeCaret(size);
    pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));  // brings the place into view
    report("key_end_ms", pressesP99(editor, presses, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    // size was read before the presses at the end, so this is half of the loaded text. A few
    // hundred more letters hardly shift the middle.
    editor.placeCaret(size / 2);
    pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    report("key_middle_ms", pressesP99(editor, presses, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));

    double worst = 0;
    // The editor starts in ssBoth and comes back to it last, so each of the four steps is a real
    // change of style.
    for (TScrollStyle style : {ssHorizontal, ssNone, ssVertical, ssBoth}) {
        auto switch_start = Clock::now();
        editor.setStyle(style);
        editor.paint();
        worst = std::max(worst, secondsSince(switch_start));
    }
    report("switch_ms", worst * 1000);
}

// Lines of 1 MB: key presses at the end and in the middle of the middle line.
void runLongLines(Editor& editor, const fs::path& file, bool ours, TScrollStyle style)
{
    loadTimed(editor, file, style);
    std::size_t size = editor.textSize();
    // With 50 or 10 presses the figure is the slowest press, not a true 99th percentile.
    int presses = ours ? 300 : (wraps_lines(style) ? 50 : 10);
    editor.placeCaret(size);
    pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    report("key_end_ms", pressesP99(editor, presses, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    // Half of twenty nearly equal lines is the border between the tenth and the eleventh. Adding
    // 350,000, half of a 700,000-unit line, puts the caret near the middle of the eleventh.
    editor.placeCaret(size / 2 + 350000);
    pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    report("key_middle_ms", pressesP99(editor, presses, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
}

// Everything selected, then Shift+Up, press by press.
void runSelectAll(Editor& editor, const fs::path& file, int presses)
{
    loadTimed(editor, file, ssBoth);
    editor.placeCaret(editor.textSize());
    // The selection is made and painted before the presses are timed, so the samples hold only the
    // change that Shift+Up makes to it.
    editor.press(Qt::Key_A, Qt::ControlModifier);
    editor.paint();
    report("select_ms", pressesP99(editor, presses, Qt::Key_Up, Qt::ShiftModifier));
}

// 50 MB pasted in the middle, undone and redone.
void runPaste(Editor& editor, const fs::path& file, int rounds)
{
    loadTimed(editor, file, ssBoth);
    std::u16string pasted = linesOfJapanese(50);
    QGuiApplication::clipboard()->setText(porlak::to_qstring(pasted));
    pasted = {};
    editor.placeCaret(editor.textSize() / 2);
    // Brings the caret's place into view first, so the scroll to it isn't charged to the first
    // paste.
    editor.paint();
    std::vector<double> paste, undo, redo;
    for (int i = 0; i < rounds; ++i) {
        paste.push_back(timed(editor, [&] { editor.press(Qt::Key_V, Qt::ControlModifier); }));
        undo.push_back(timed(editor, [&] { editor.press(Qt::Key_Z, Qt::ControlModifier); }));
        redo.push_back(timed(editor, [&] { editor.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }));
        // An untimed undo after the redo takes the pasted text out again. Without it each round
        // would paste into a text 50 MB larger than the last.
        editor.press(Qt::Key_Z, Qt::ControlModifier);
    }
    // Reported under the name of an ordinary key press so that it lands in the "key" column of the
    // last table.
    report("key_ms", percentile99(paste));
    report("undo_ms", percentile99(undo));
    report("redo_ms", percentile99(redo));
}

// Everything selected and typed over, undone and redone.
void runTypeOver(Editor& editor, const fs::path& file, int rounds)
{
    loadTimed(editor, file, ssBoth);
    std::vector<double> key, undo, redo;
    for (int i = 0; i < rounds; ++i) {
        // Selecting everything is repeated in each round and kept out of the clock; the timed key
        // is the one that replaces the selection.
        editor.press(Qt::Key_A, Qt::ControlModifier);
        editor.paint();
        key.push_back(timed(editor, [&] { editor.press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
        undo.push_back(timed(editor, [&] { editor.press(Qt::Key_Z, Qt::ControlModifier); }));
        redo.push_back(timed(editor, [&] { editor.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }));
        // Brings the full text back after the redo, so the next round again replaces all of it.
        editor.press(Qt::Key_Z, Qt::ControlModifier);
    }
    report("key_ms", percentile99(key));
    report("undo_ms", percentile99(undo));
    report("redo_ms", percentile99(redo));
}

// Key presses in the middle of the 100 MB file at a typist's pace (one every 10 ms, so that
// the copy's writes and flushes run meanwhile), without a recovery copy and then with one
// kept; the first change, which copies the loaded bytes, and its flush on their own; the
// memory the copy adds. The plain widget keeps no copy.
void runRecovery(Editor& editor, const fs::path& file, bool ours)
{
    if (!ours)
        return;
    porlak::TextMemo& memo = static_cast<Ours&>(editor).memo;
    editor.setStyle(ssBoth);
    editor.paint();
    const std::optional<porlak::FileStamp> stamp = porlak::stamp_of(file);
    editor.setText(load(file));
    editor.paint();
    editor.placeCaret(editor.textSize() / 2);
    auto press = [&] { editor.press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); };
    auto paced = [&] {
        std::vector<double> samples;
        for (int i = 0; i < 300; ++i) {
            samples.push_back(timed(editor, press));
            // The pause lies outside timed(), so it gives background work room to run without
            // adding to a sample.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return percentile99(samples);
    };
    for (int i = 0; i < 3; ++i)
        timed(editor, press);  // brings the place into view
    // Measured before the copy exists, in the same memo and at the same place, so the later figure
    // differs by the copy and by the letters typed so far.
    report("key_ms", paced());

    char folder_template[] = "/tmp/memo_bench_copy_XXXXXX";
    const fs::path folder = mkdtemp(folder_template);
    // Taken after the text is loaded and the baseline presses are done, so only growth from here
    // on is charged to the copy.
    const long before = residentBytes();
    {
        porlak::RecoveryCopy copy(folder);
        const auto kept =
            QObject::connect(&memo, &porlak::TextMemo::textChanged,
                             [&](const porlak::memo::Edit& change, const porlak::memo::TextTree& text) {
                                 // The edit reaches the copy as a position, a removed length and
                                 // the inserted text. The whole text is passed as a function, so
                                 // its source is built only if the copy calls for it.
                                 copy.changed(change.pos, change.removed.size(),
                                              std::make_unique<porlak::TreeTextSource>(change.inserted),
                                              [&] { return std::make_unique<porlak::TreeTextSource>(text); });
                             });
        // Announced after the handler is connected and before any further key, so the next press
        // is the first change the copy is told of.
        copy.text_loaded(file, stamp);
        report("first_key_ms", timed(editor, press));
        const auto start = Clock::now();
        copy.flush();
        report("first_flush_s", secondsSince(start));
        report("copy_key_ms", paced());
        report("copy_bytes_per_byte", double(residentBytes() - before) / double(fs::file_size(file)));
        // The handler refers to the local copy, so it has to be disconnected before the copy goes
        // out of scope. The enclosing block also ends the copy's life before its folder is
        // removed.
        QObject::disconnect(kept);
    }
    fs::remove_all(folder);
}

// The memo's one block copied and pasted 30,000 times at the end, each paste bringing the
// same shared nodes, then line lookups and key presses in the middle; the baseline is the
// same text made in one pass, which shares the same pieces. The plain widget takes no part.
void runPasteBlock(Editor& editor, const fs::path& file, bool ours)
{
    if (!ours)
        return;
    porlak::TextMemo& memo = static_cast<Ours&>(editor).memo;
    editor.setStyle(ssBoth);
    editor.setText(load(file));
    editor.paint();
    editor.press(Qt::Key_A, Qt::ControlModifier);
    editor.press(Qt::Key_C, Qt::ControlModifier);
    // Drops the selection and puts the caret behind the text, so each paste appends instead of
    // replacing.
    editor.press(Qt::Key_End, Qt::ControlModifier);
    // Held as a value of its own, so it still has the 5,000 characters after the memo has grown.
    const porlak::memo::TextTree one = memo.text();
    constexpr int kPastes = 30000;
    const auto start = Clock::now();
    // The presses follow each other with no explicit paint between them. One paint at the end is
    // included in the time.
    for (int i = 0; i < kPastes; ++i)
        editor.press(Qt::Key_V, Qt::ControlModifier);
    editor.paint();
    report("pastes_s", secondsSince(start));

    auto measure = [&](const char* line_name, const char* key_name) {
        const porlak::memo::TextTree& text = memo.text();
        const std::size_t lines = text.lineCount();
        constexpr int kLookups = 10000;
        std::size_t sum = 0;
        const double seconds = porlak::bench::best_seconds([&] {
            // The generator restarts from 1 in each of the three runs, so they look up the same
            // lines. The shift keeps the upper 31 bits, which vary better than the low ones in
            // such a generator, and the remainder brings them into the range of lines.
            std::uint64_t line = 1;
            for (int i = 0; i < kLookups; ++i) {
                line = line * 6364136223846793005u + 1442695040888963407u;
                sum += text.lineStart(std::size_t((line >> 33) % lines));
            }
        });
        // Using the sum makes the lookups count as needed work, so the optimizer can't drop the
        // loop.
        if (sum == 1)
            std::fprintf(stderr, "\n");
        // Turned into microseconds per lookup: 0.02 s for 10,000 lookups is 2 us.
        report(line_name, seconds / kLookups * 1e6);
        // The keys come after the lookups because they edit the text that was just measured.
        editor.placeCaret(text.size() / 2);
        pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));  // brings the place into view
        report(key_name, pressesP99(editor, 100, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    };
    measure("line_us", "key_ms");

    porlak::memo::TextTree::Builder once(memo.text());
    for (int i = 0; i < kPastes; ++i)
        once.append(one, 0, one.size());
    // Swaps the whole text in one edit, so the second measure runs in the same memo and window and
    // differs in how the text was put together.
    memo.replaceRange(0, memo.text().size(), once.finish(), 0, 0);
    editor.paint();
    measure("one_pass_line_us", "one_pass_key_ms");
}

// Edits of a text above half the window's capacity in units, where the capacity check has
// to weigh the text in bytes: first with no capacity set (the baseline), then with the
// window's. The first key, a key typed over everything and its undo, and 2 MiB pasted in
// the middle, undone and redone.
void runCapacity(Editor& editor, const fs::path& file, bool ours)
{
    if (!ours)
        return;
    porlak::TextMemo& memo = static_cast<Ours&>(editor).memo;
    editor.setStyle(ssBoth);
    editor.setText(load(file));
    editor.paint();
    // Two MiB as CR LF lines of ten bytes is 209,715 lines, or 1,887,435 units on the clipboard.
    QGuiApplication::clipboard()->setText(porlak::to_qstring(linesOfAscii(std::size_t(2) << 20)));
    auto key = [&] { editor.press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); };
    auto undo = [&] { editor.press(Qt::Key_Z, Qt::ControlModifier); };
    auto redo = [&] { editor.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };
    // The order matters: the capacity is set at the start of the second pass and isn't taken away
    // again, so the pass without it has to come first.
    for (const char* prefix : {"none_", "capacity_"}) {
        // Compared as a std::string because == between two C strings would compare their
        // addresses.
        if (std::string(prefix) == "capacity_")
            memo.setCapacity(porlak::kMemoCapacity);
        const auto name = [&](const char* figure) { return std::string(prefix) + figure; };
        const std::size_t middle = editor.textSize() / 2;
        // Asking for the size just moved the caret to the end, so it has to be placed again before
        // the first key.
        editor.placeCaret(middle);
        editor.paint();
        report(name("first_key_ms"), timed(editor, key));
        std::vector<double> over, over_undo, paste, paste_undo, paste_redo;
        for (int i = 0; i < 5; ++i) {
            // Each round selects everything, types over it and undoes that, so the next round
            // starts from the same text.
            editor.press(Qt::Key_A, Qt::ControlModifier);
            editor.paint();
            over.push_back(timed(editor, key));
            over_undo.push_back(timed(editor, undo));
        }
        for (int i = 0; i < 5; ++i) {
            editor.placeCaret(middle);
            paste.push_back(timed(editor, [&] { editor.press(Qt::Key_V, Qt::ControlModifier); }));
            paste_undo.push_back(timed(editor, undo));
            paste_redo.push_back(timed(editor, redo));
            // The untimed undo takes the redone paste out, so neither the next round nor the
            // second pass starts with a larger text. Only the one letter of the first key stays
            // behind in each pass.
            undo();
        }
        report(name("over_key_ms"), percentile99(over));
        report(name("over_undo_ms"), percentile99(over_undo));
        report(name("paste_ms"), percentile99(paste));
        report(name("paste_undo_ms"), percentile99(paste_undo));
        report(name("paste_redo_ms"), percentile99(paste_redo));
    }
}

// The name serves as the argument of --only, as what the child is told to run and as the key of
// the results. The tables in main look up several names literally, so a renamed case has to be
// renamed there too.
struct Case {
    const char* name;
    const char* what;
    const char* file;
    // The flag lets a case choose fewer presses for the plain widget or return at once where only
    // the memo can take part. A figure that isn't reported shows as a dash.
    std::function<void(Editor&, const fs::path&, bool ours)> run;
};

void suite(Editor& editor, const fs::path& file, bool ours, TScrollStyle style)
{
    loadTimed(editor, file, style);
    editingSuite(editor, ours ? 100 : 10);
}

// Cases run in this order and appear in it in the last table. A new entry gets a row there by
// default, unless main is told to skip it. Cases naming the same file share one copy of it.
const Case kCases[] = {
    {"big", "100 MB in lines of 80 bytes", "big.txt", runBig},
    {"long_nowrap", "1 MB lines, no wrap", "long_lines.htm",
     [](Editor& e, const fs::path& f, bool ours) { runLongLines(e, f, ours, ssBoth); }},
    {"long_wrap", "1 MB lines, wrapped", "long_lines.htm",
     [](Editor& e, const fs::path& f, bool ours) { runLongLines(e, f, ours, ssNone); }},
    {"line64_nowrap", "one 64 MB line, no wrap", "line64.txt",
     [](Editor& e, const fs::path& f, bool ours) { suite(e, f, ours, ssBoth); }},
    {"line64_wrap", "one 64 MB line, wrapped", "line64.txt",
     [](Editor& e, const fs::path& f, bool ours) { suite(e, f, ours, ssNone); }},
    {"short_nowrap", "20 million short lines, no wrap", "short.txt",
     [](Editor& e, const fs::path& f, bool ours) { suite(e, f, ours, ssBoth); }},
    {"short_wrap", "20 million short lines, wrapped", "short.txt",
     [](Editor& e, const fs::path& f, bool ours) { suite(e, f, ours, ssNone); }},
    {"line200_nowrap", "one 200 MB line, no wrap", "line200.txt",
     [](Editor& e, const fs::path& f, bool ours) { suite(e, f, ours, ssBoth); }},
    {"line200_wrap", "one 200 MB line, wrapped", "line200.txt",
     [](Editor& e, const fs::path& f, bool ours) { suite(e, f, ours, ssNone); }},
    {"select_all", "100 MB selected, then Shift+Up", "big.txt",
     [](Editor& e, const fs::path& f, bool ours) { runSelectAll(e, f, ours ? 100 : 10); }},
    {"paste", "50 MB pasted into the 100 MB file", "big.txt",
     [](Editor& e, const fs::path& f, bool ours) { runPaste(e, f, ours ? 5 : 2); }},
    {"type_over", "typing over a 100 MB selection", "big.txt",
     [](Editor& e, const fs::path& f, bool ours) { runTypeOver(e, f, ours ? 5 : 2); }},
    {"recovery", "typing in the 100 MB file with its recovery copy", "big.txt", runRecovery},
    {"paste_block", "one block of 5,000 characters pasted 30,000 times", "block.txt", runPasteBlock},
    {"capacity", "250 MiB of short ASCII lines with the window's capacity", "ascii.txt", runCapacity},
};

int child(const std::string& name, const std::string& editor_name, const fs::path& file, int argc, char** argv)
{
    // Offscreen unless asked otherwise: under X11 the primary selection is exercised too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Installed before any editor exists, so the font that makeEditor asks for by name can resolve
    // to one of these where it isn't installed.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"),
                               {QStringLiteral("IPAMincho"), QStringLiteral("IPAPMincho")});
    if (name == "decode") {
        runDecode(file);
        return 0;
    }
    bool ours = editor_name == "ours";
    // Declared after the application object, so it is destroyed first; Qt widgets must not outlive
    // their QApplication.
    auto editor = makeEditor(ours);
    for (const Case& c : kCases)
        if (name == c.name)
            c.run(*editor, file, ours);
    return 0;
}

// --- The driver ---------------------------------------------------------------------------

using Figures = std::map<std::string, double>;

// Runs one case in a child process, stopping it after `limit` seconds; the figures it
// printed until then, and whether it was stopped.
Figures runChild(const std::string& self, const std::string& name, const std::string& editor, const fs::path& file,
                 double limit, bool* stopped)
{
    // Progress goes to stderr, which keeps the tables on stdout free of it.
    std::fprintf(stderr, "  %s %s ...\n", name.c_str(), editor.c_str());
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        // The child's stdout becomes the pipe, so whatever report() prints arrives here. Both
        // original descriptors are then closed, as the duplicate is enough.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // Starting the program afresh, rather than going on in the forked copy, gives the case a
        // clean address space. With the program name this makes five arguments, the number main
        // asks for before it acts as a child.
        execl(self.c_str(), self.c_str(), "--child", name.c_str(), editor.c_str(), file.c_str(), nullptr);
        // Reached only if execl failed. _exit leaves without flushing the stdio buffers inherited
        // from the parent, which would otherwise be written twice.
        _exit(127);
    }
    // The parent has to give up its own write end. While it stayed open, read would never see the
    // end of the output.
    close(out[1]);
    std::string text;
    auto start = Clock::now();
    *stopped = false;
    while (true) {
        // The limit covers the whole run and not each wait: with a limit of 60 and 45 s gone, poll
        // waits at most 15,000 ms more.
        int left = int(std::max(0.0, limit - secondsSince(start)) * 1000);
        pollfd ready{out[0], POLLIN, 0};
        // Zero means the time ran out with nothing to read. What the child had printed before is
        // already in text and still counts.
        if (poll(&ready, 1, left) == 0) {
            kill(pid, SIGKILL);
            *stopped = true;
            break;
        }
        char buffer[4096];
        // Zero bytes mean that the child's end of the pipe is closed, normally because it exited.
        // A read error ends the loop too.
        ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        // One read may end in the middle of a line, so the text is only collected here and parsed
        // once the loop is over.
        text.append(buffer, std::size_t(got));
    }
    close(out[0]);
    int status = 0;
    // Waits for a killed child as well as for one that ended by itself, so its memory is released
    // before the next case starts and no zombie is left.
    waitpid(pid, &status, 0);
    // A child stopped at its limit ended by a signal on purpose, so it isn't reported as a
    // failure.
    if (!*stopped && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        std::fprintf(stderr, "  %s %s failed\n", name.c_str(), editor.c_str());
    Figures figures;
    std::istringstream lines(text);
    std::string key;
    double value;
    while (lines >> key >> value)
        figures[key] = value;
    return figures;
}

struct Result {
    Figures figures;
    bool stopped = false;
    // Stays false for the plain widget under --no-plain, which is how the last table knows to
    // leave its row out.
    bool ran = false;
};

// Three outcomes: the number when it was reported, "> 60 s" when the child was stopped before
// reaching it, and a dash when a case ended without it. format must take exactly one double.
std::string figure(const Result& result, const std::string& name, const char* format, double limit)
{
    auto it = result.figures.find(name);
    if (it == result.figures.end()) {
        if (!result.stopped)
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, "> %.0f s", limit);
        return text;
    }
    char text[64];
    std::snprintf(text, sizeof text, format, it->second);
    return text;
}

// Zero stands for a missing figure; ratio() answers a dash for it instead of dividing.
double value(const Result& result, const std::string& name)
{
    auto it = result.figures.find(name);
    return it == result.figures.end() ? 0 : it->second;
}

std::string ratio(double a, double b)
{
    // Written as a negated test so that NaN is turned away as well as zero and negative values.
    if (!(a > 0) || !(b > 0))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

void usage()
{
    std::fprintf(stderr, "usage: memo_bench [--no-plain] [--only case,case...] [--plain-limit seconds] [--list]\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // Tested before the options are parsed, because --child isn't one of them and would end in the
    // usage message.
    if (argc >= 5 && std::string(argv[1]) == "--child")
        return child(argv[2], argv[3], argv[4], argc, argv);

    bool with_plain = true;
    double limit = 60;
    // Left empty it means that each case runs.
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--no-plain") {
            with_plain = false;
        } else if (arg == "--plain-limit" && i + 1 < argc) {
            // The index moves on to consume the value. An option given last, without its value,
            // fails the test above and falls through to the usage message.
            limit = std::atof(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            std::stringstream names(argv[++i]);
            for (std::string name; std::getline(names, name, ',');)
                only.insert(name);
        } else if (arg == "--list") {
            for (const Case& c : kCases)
                std::printf("%-16s %s\n", c.name, c.what);
            return 0;
        } else {
            usage();
            return 2;
        }
    }

    char folder_template[] = "/tmp/memo_bench_XXXXXX";
    fs::path folder = mkdtemp(folder_template);
    // The path of the running binary itself, so the children start the same program however it was
    // called.
    std::string self = fs::read_symlink("/proc/self/exe");
    // Keyed by file name, while results is keyed by case name, because several cases measure the
    // same file.
    std::map<std::string, Result> decoded;
    std::map<std::string, double> file_mb;
    std::map<std::string, std::pair<Result, Result>> results;
    for (const Case& c : kCases) {
        if (!only.empty() && !only.count(c.name))
            continue;
        fs::path file = folder / c.file;
        // The first chosen case that needs a file writes it and measures its baseline. Later ones
        // find it there, so big.txt is made once for big, select_all, paste, type_over and
        // recovery.
        if (!fs::exists(file)) {
            for (const TestFile& f : kFiles)
                if (std::string(f.name) == c.file) {
                    std::fprintf(stderr, "writing %s (%s)\n", file.c_str(), f.what);
                    writeCp932(file, f.make());
                }
            // Recorded now because the files are gone by the time the tables are printed.
            file_mb[c.file] = double(fs::file_size(file)) / 1e6;
            bool stopped;
            decoded[c.file].figures = runChild(self, "decode", "-", file, 1e9, &stopped);
        }
        bool stopped = false;
        Result& ours = results[c.name].first;
        ours.figures = runChild(self, c.name, "ours", file, 1e9, &stopped);
        ours.ran = true;
        if (with_plain) {
            Result& plain = results[c.name].second;
            // The stop flag goes straight into the result, where figure() uses it to tell an
            // unreached figure from one that doesn't apply.
            plain.figures = runChild(self, c.name, "plain", file, limit, &plain.stopped);
            plain.ran = true;
        }
    }
    fs::remove_all(folder);

    std::printf("\nFiles and their baseline, reading and decoding them (best of 3):\n");
    for (const TestFile& f : kFiles)
        if (decoded.count(f.name))
            std::printf("  %-16s %-44s %7.1f MB  read+decode %.3f s\n", f.name, f.what, file_mb[f.name],
                        value(decoded[f.name], "decode_s"));

    // The two middle columns hold whatever pair a table compares: the two editors at first, later
    // no copy against a kept one, or pasted against one pass.
    auto print = [](const char* what, const std::string& ours, const std::string& plain, const std::string& ratio,
                    const char* goal) {
        std::printf("%-52s %10s %15s %11s   %s\n", what, ours.c_str(), plain.c_str(), ratio.c_str(), goal);
    };
    // Asked with count() first, since [] would add an empty entry for a case that wasn't run.
    if (results.count("big")) {
        auto& [ours, plain] = results["big"];
        double decode = value(decoded["big.txt"], "decode_s");
        std::printf("\n");
        print("", "TextMemo", "QPlainTextEdit", "plain/ours", "goal");
        print("100 MB load + first paint, s", figure(ours, "load_paint_s", "%.3f", limit),
              figure(plain, "load_paint_s", "%.3f", limit),
              ratio(value(plain, "load_paint_s"), value(ours, "load_paint_s")), "plain/ours >= 5");
        // These two columns hold ratios and not seconds: a load of 0.5 s over a decode of 0.25 s
        // prints 2.00, just within the goal.
        print("  the same / read+decode", ratio(value(ours, "load_paint_s"), decode),
              ratio(value(plain, "load_paint_s"), decode), "", "ours <= 2");
        print("100 MB memory after load, bytes per byte", figure(ours, "bytes_per_byte", "%.2f", limit),
              figure(plain, "bytes_per_byte", "%.2f", limit), "", "ours <= 3");
        print("  peak while loading, bytes per byte", figure(ours, "peak_bytes_per_byte", "%.2f", limit),
              figure(plain, "peak_bytes_per_byte", "%.2f", limit), "", "");
        for (auto [name, what] : {std::pair{"key_end_ms", "100 MB key press at the end, p99 ms"},
                                  std::pair{"key_middle_ms", "100 MB key press in the middle, p99 ms"}})
            print(what, figure(ours, name, "%.2f", limit), figure(plain, name, "%.2f", limit),
                  ratio(value(plain, name), value(ours, name)), "ours <= 16");
        print("100 MB scroll-bar switch, worst of 4, ms", figure(ours, "switch_ms", "%.1f", limit),
              figure(plain, "switch_ms", "%.1f", limit), ratio(value(plain, "switch_ms"), value(ours, "switch_ms")),
              "ours <= 100");
    }
    if (results.count("recovery")) {
        const Result& ours = results["recovery"].first;
        std::printf("\n");
        print("100 MB, typing at 10 ms a key", "no copy", "copy kept", "copy/none", "goal");
        // The ratio puts the copy on top, so a value above 1 means that keeping it makes keys
        // slower. In the plain/ours table a larger value favours the memo.
        print("  key press, p99 ms", figure(ours, "key_ms", "%.2f", limit), figure(ours, "copy_key_ms", "%.2f", limit),
              ratio(value(ours, "copy_key_ms"), value(ours, "key_ms")), "copy <= 16");
        print("  first change (the copy begins), ms", "", figure(ours, "first_key_ms", "%.2f", limit), "", "");
        print("  its base copied and flushed, s", "", figure(ours, "first_flush_s", "%.3f", limit), "", "");
        print("  memory the copy adds, bytes per byte", "", figure(ours, "copy_bytes_per_byte", "%.3f", limit), "", "");
    }
    if (results.count("paste_block")) {
        const Result& ours = results["paste_block"].first;
        std::printf("\n");
        print("5,000 characters pasted 30,000 times", "pasted", "one pass", "pasted/one", "goal");
        print("  line lookup, mean us", figure(ours, "line_us", "%.3f", limit),
              figure(ours, "one_pass_line_us", "%.3f", limit),
              ratio(value(ours, "line_us"), value(ours, "one_pass_line_us")), "pasted/one <= 2");
        print("  key press in the middle, p99 ms", figure(ours, "key_ms", "%.2f", limit),
              figure(ours, "one_pass_key_ms", "%.2f", limit),
              ratio(value(ours, "key_ms"), value(ours, "one_pass_key_ms")), "pasted/one <= 2");
        print("  the 30,000 pastes, s", figure(ours, "pastes_s", "%.2f", limit), "", "", "");
    }
    if (results.count("capacity")) {
        const Result& ours = results["capacity"].first;
        std::printf("\n");
        print("250 MiB of short ASCII lines, p99 ms", "no capacity", "capacity", "capacity/none", "goal");
        for (auto [name, what] :
             {std::pair{"first_key_ms", "  the first key"}, std::pair{"over_key_ms", "  select all, then a key"},
              std::pair{"over_undo_ms", "  its undo"}, std::pair{"paste_ms", "  2 MiB pasted in the middle"},
              std::pair{"paste_undo_ms", "  its undo"}, std::pair{"paste_redo_ms", "  its redo"}}) {
            // The prefixes are those runCapacity puts before its figures, so none_paste_ms stands
            // beside capacity_paste_ms.
            const std::string none = std::string("none_") + name, capacity = std::string("capacity_") + name;
            print(what, figure(ours, none, "%.2f", limit), figure(ours, capacity, "%.2f", limit),
                  ratio(value(ours, capacity), value(ours, none)), "capacity <= 16");
        }
    }
    for (auto [name, what] :
         {std::pair{"long_nowrap", "1 MB lines, no wrap"}, std::pair{"long_wrap", "1 MB lines, wrap"}}) {
        if (!results.count(name))
            continue;
        auto& [ours, plain] = results[name];
        for (auto [figure_name, label] :
             {std::pair{"load_paint_s", "load + first paint, s"}, std::pair{"key_end_ms", "key at the end, p99 ms"},
              std::pair{"key_middle_ms", "key in the middle, p99 ms"}}) {
            std::string row = std::string(what) + ": " + label;
            // Only load_paint_s begins with an l. It is in seconds, so it gets three decimals and
            // no goal of 16; the key figures are in milliseconds with two.
            print(row.c_str(), figure(ours, figure_name, figure_name[0] == 'l' ? "%.3f" : "%.2f", limit),
                  figure(plain, figure_name, figure_name[0] == 'l' ? "%.3f" : "%.2f", limit),
                  ratio(value(plain, figure_name), value(ours, figure_name)),
                  figure_name[0] == 'l' ? "" : "ours <= 16");
        }
    }

    // The shapes that froze the first memo: every step at most 16 ms (99th percentile).
    const char* columns[] = {"load_paint_s", "key_ms",    "enter_ms",  "undo_ms", "redo_ms",
                             "move_ms",      "select_ms", "scroll_ms", "goto_ms"};
    // These headings stand in the order of columns[], so a figure added there needs its heading at
    // the same place here.
    std::printf("\n%-36s %-6s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "p99 ms per step (goal <= 16)", "", "load s",
                "key", "Enter", "undo", "redo", "move", "select", "scroll", "go to");
    for (const Case& c : kCases) {
        // Leaves out the cases that have tables of their own above. The rfind call tests for a
        // prefix, so it catches long_nowrap and long_wrap but not line64_nowrap.
        if (!results.count(c.name) || std::string(c.name) == "big" || std::string(c.name) == "recovery" ||
            std::string(c.name) == "paste_block" || std::string(c.name) == "capacity" ||
            std::string(c.name).rfind("long_", 0) == 0)
            continue;
        auto& [ours, plain] = results[c.name];
        // Pointers let the loop use the stored results without copying them and tell by address
        // which row is the first.
        for (auto [result, label] : {std::pair{&ours, "ours"}, std::pair{&plain, "plain"}}) {
            if (!result->ran)
                continue;
            // The description stands only in the first row of a pair; the row of the plain widget
            // below it leaves that column blank.
            std::printf("%-36s %-6s", result == &ours ? c.what : "", label);
            for (const char* column : columns)
                std::printf(" %9s", figure(*result, column, column[0] == 'l' ? "%.3f" : "%.2f", limit).c_str());
            std::printf("\n");
        }
    }
    std::printf("(paste and typing over: \"key\" is the paste or the typed key; the load column for every shape "
                "is load + first paint)\n");
    return 0;
}
