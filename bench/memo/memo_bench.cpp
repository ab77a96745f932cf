// The memo against Qt's plain-text widget on the files that freeze it, each case in a
// fresh process so that memory figures start from the same place.
//
//   memo_bench [--no-plain] [--screen-reader] [--only case,case...] [--plain-limit seconds] [--list]
//
// The memo runs as the window runs it: with the window's capacity, at the size it has in
// the window. Baselines measured in the same run: reading and decoding each file
// (load_memo_text), and QPlainTextEdit fed the same decoded text. Each case of the plain
// widget is stopped after --plain-limit seconds (60 by default); what it did not reach
// shows as "> 60 s". With --screen-reader a screen reader's handler listens to the memo in
// every case.
#include "best_time.h"
#include "child_figures.h"
#include "codec/cp932.h"
#include "memo_text.h"
#include "qstring_utf16.h"
#include "recovery/file_stamp.h"
#include "recovery/recovery_copy.h"
#include "resident_memory.h"
#include "text_memo.h"
#include "tree_text_source.h"

#include <QAccessible>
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

using porlak::bench::peakResidentBytes;
using porlak::bench::residentBytes;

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

// --- Texts made in memory for the shapes at the window's capacity --------------------------

// Lines of eight ASCII letters, at least `units` units in all.
std::u16string asciiUnits(std::size_t units)
{
    Random random;
    std::u16string text;
    text.reserve(units + 9);
    while (text.size() < units) {
        for (int i = 0; i < 8; ++i)
            text.push_back(char16_t(u'a' + random.below(26)));
        text.push_back(u'\n');
    }
    return text;
}

// `lines` lines of two Japanese characters.
std::u16string shortJapaneseLines(std::size_t lines)
{
    Random random;
    std::u16string text;
    text.reserve(lines * 3);
    for (std::size_t line = 0; line < lines; ++line) {
        appendJapanese(text, random, 2);
        text.push_back(u'\n');
    }
    text.pop_back();
    return text;
}

// `lines` lines of `tabs` tabs each.
std::u16string linesOfTabs(std::size_t lines, std::size_t tabs)
{
    std::u16string text;
    text.reserve(lines * (tabs + 1));
    for (std::size_t line = 0; line < lines; ++line) {
        text.append(tabs, u'\t');
        text.push_back(u'\n');
    }
    text.pop_back();
    return text;
}

// One line of ASCII words of 2 to 9 letters, a space between words and a tab in place
// of every 16th space, at least `units` units long.
std::u16string tabbedLine(std::size_t units)
{
    Random random;
    std::u16string text;
    text.reserve(units + 16);
    for (std::size_t word = 1; text.size() < units; ++word) {
        for (std::uint32_t n = 2 + random.below(8); n > 0; --n)
            text.push_back(char16_t(u'a' + random.below(26)));
        text.push_back(word % 16 == 0 ? u'\t' : u' ');
    }
    return text;
}

// `lines` lines of Japanese of `shortest` to `shortest + spread - 1` characters.
std::u16string japaneseLinesOf(std::size_t lines, std::uint32_t seed, std::size_t shortest, std::uint32_t spread)
{
    Random random;
    for (std::uint32_t i = 0; i < seed; ++i)
        random.next();
    std::u16string text;
    for (std::size_t line = 0; line < lines; ++line) {
        appendJapanese(text, random, shortest + random.below(spread));
        text.push_back(u'\n');
    }
    text.pop_back();
    return text;
}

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

// The memo's size in the window, and the window's client size, the widest it is measured at.
const QSize kMemoSize(385, 433), kWideMemoSize(737, 460);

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
    if (ours)
        static_cast<Ours&>(*editor).memo.setCapacity(porlak::kMemoCapacity);
    editor->widget()->resize(kMemoSize);
    editor->widget()->show();
    editor->paint();
    return editor;
}

// --- A screen reader ---------------------------------------------------------------------

void readAt(QAccessibleInterface* accessible)
{
    QAccessibleTextInterface* text = accessible ? accessible->textInterface() : nullptr;
    if (!text)
        return;
    int start = 0, end = 0;
    text->textAtOffset(text->cursorPosition(), QAccessible::CharBoundary, &start, &end);
}

// A screen reader's handler: it takes every event the memo sends and, where the caret
// moved, reads the character there, as a reader does after each key.
void readAloud(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextCaretMoved)
        readAt(event->accessibleInterface());
}

// The handler installed, accessibility active and the memo's accessible interface made, as
// when a reader runs: Qt then tells the handler of every widget's changes, not the memo's
// alone.
void listenAsScreenReader(Editor& editor)
{
    QAccessible::installUpdateHandler(readAloud);
    QAccessible::setActive(true);
    QAccessible::queryAccessibleInterface(editor.widget());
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
    editor.press(Qt::Key_End, Qt::ControlModifier);
    const porlak::memo::TextTree one = memo.text();
    constexpr int kPastes = 30000;
    const auto start = Clock::now();
    for (int i = 0; i < kPastes; ++i)
        editor.press(Qt::Key_V, Qt::ControlModifier);
    editor.paint();
    report("pastes_s", secondsSince(start));
    // The window's capacity may refuse the last pastes.
    report("blocks", double(memo.text().size()) / double(one.size()));

    auto measure = [&](const char* height_name, const char* line_name, const char* key_name) {
        const porlak::memo::TextTree& text = memo.text();
        report(height_name, double(text.height()));
        const std::size_t lines = text.lineCount();
        constexpr int kLookups = 10000;
        std::size_t sum = 0;
        const double seconds = porlak::bench::best_seconds([&] {
            std::uint64_t line = 1;
            for (int i = 0; i < kLookups; ++i) {
                line = line * 6364136223846793005u + 1442695040888963407u;
                sum += text.lineStart(std::size_t((line >> 33) % lines));
            }
        });
        if (sum == 1)
            std::fprintf(stderr, "\n");
        report(line_name, seconds / kLookups * 1e6);
        editor.placeCaret(text.size() / 2);
        pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));  // brings the place into view
        report(key_name, pressesP99(editor, 100, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    };
    measure("height", "line_us", "key_ms");

    porlak::memo::TextTree::Builder once(memo.text());
    for (int i = 0; i < kPastes; ++i)
        once.append(one, 0, one.size());
    memo.replaceRange(0, memo.text().size(), once.finish(), 0, 0);
    editor.paint();
    measure("one_pass_height", "one_pass_line_us", "one_pass_key_ms");
}

// Edits of a text above half the capacity in units, where the capacity check has to weigh
// the text in bytes: first with no capacity set (the baseline), then with the
// window's, unwrapped and wrapped (the switch timed too). The first key, a key typed over everything and its undo, and
// 2 MiB pasted in the middle, undone and redone.
void runCapacity(Editor& editor, std::u16string text)
{
    porlak::TextMemo& memo = static_cast<Ours&>(editor).memo;
    editor.setStyle(ssBoth);
    editor.setText(std::move(text));
    editor.paint();
    QGuiApplication::clipboard()->setText(porlak::to_qstring(linesOfAscii(std::size_t(2) << 20)));
    auto key = [&] { editor.press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); };
    auto undo = [&] { editor.press(Qt::Key_Z, Qt::ControlModifier); };
    auto redo = [&] { editor.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };
    memo.setCapacity(UINT64_MAX);
    for (const std::string prefix : {"none_", "capacity_", "wrap_capacity_"}) {
        if (prefix == "capacity_")
            memo.setCapacity(porlak::kMemoCapacity);
        const auto name = [&](const char* figure) { return prefix + figure; };
        if (prefix == "wrap_capacity_")
            report(name("switch_ms"), timed(editor, [&] { editor.setStyle(ssNone); }));
        const std::size_t middle = editor.textSize() / 2;
        editor.placeCaret(middle);
        editor.paint();
        report(name("first_key_ms"), timed(editor, key));
        std::vector<double> over, over_undo, over_redo, paste, paste_undo, paste_redo;
        for (int i = 0; i < 5; ++i) {
            editor.press(Qt::Key_A, Qt::ControlModifier);
            editor.paint();
            over.push_back(timed(editor, key));
            over_undo.push_back(timed(editor, undo));
            over_redo.push_back(timed(editor, redo));
            undo();
        }
        for (int i = 0; i < 5; ++i) {
            editor.placeCaret(middle);
            paste.push_back(timed(editor, [&] { editor.press(Qt::Key_V, Qt::ControlModifier); }));
            paste_undo.push_back(timed(editor, undo));
            paste_redo.push_back(timed(editor, redo));
            undo();
        }
        report(name("over_key_ms"), percentile99(over));
        report(name("over_undo_ms"), percentile99(over_undo));
        report(name("over_redo_ms"), percentile99(over_redo));
        report(name("paste_ms"), percentile99(paste));
        report(name("paste_undo_ms"), percentile99(paste_undo));
        report(name("paste_redo_ms"), percentile99(paste_redo));
    }
}

// --- The shapes at the window's capacity ----------------------------------------------------

// Each shape runs with the window's capacity set (makeEditor), in the memo alone: the plain
// widget takes no part.
porlak::TextMemo& memoOf(Editor& editor)
{
    return static_cast<Ours&>(editor).memo;
}

void showText(Editor& editor, std::u16string text, TScrollStyle style)
{
    editor.setStyle(style);
    editor.setText(std::move(text));
    editor.paint();
}

// The measures at each size the memo takes in the window, their figures named for it.
void atSizes(Editor& editor, const std::function<void(const std::string& size)>& measure)
{
    for (auto [size, name] : {std::pair{kMemoSize, "385_"}, std::pair{kWideMemoSize, "737_"}}) {
        editor.widget()->resize(size);
        editor.paint();
        measure(name);
    }
    editor.widget()->resize(kMemoSize);
    editor.paint();
}

// A key typed, Right, Down and Page Down, each pressed from pos, the 99th percentile of each.
void keysAt(Editor& editor, std::size_t pos, const std::string& name, int presses)
{
    const QString a = QStringLiteral("a");
    editor.placeCaret(pos);
    pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, a);  // brings the place into view
    report(name + "key_ms", pressesP99(editor, presses, Qt::Key_A, Qt::NoModifier, a));
    for (auto [key, figure] : {std::pair{Qt::Key_Right, "right_ms"}, std::pair{Qt::Key_Down, "down_ms"},
                               std::pair{Qt::Key_PageDown, "page_down_ms"}}) {
        editor.placeCaret(pos);
        editor.paint();
        report(name + figure, pressesP99(editor, presses, key));
    }
}

// 100 M units of Japanese lines and a screen reader started once they are shown: the first
// key, which the reader is the first to ask about; then everything selected (Ctrl+A timed
// too) and typed over, its undo and its redo, unwrapped and wrapped.
void runReaderSelectAll(Editor& editor, const fs::path&, bool ours)
{
    if (!ours)
        return;
    showText(editor, linesOfJapanese(200), ssBoth);
    editor.placeCaret(memoOf(editor).text().size() / 2);
    editor.paint();
    listenAsScreenReader(editor);
    report("first_key_ms", timed(editor, [&] { editor.press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
    for (auto [style, prefix] : {std::pair{ssBoth, std::string()}, std::pair{ssNone, std::string("wrap_")}}) {
        editor.setStyle(style);
        editor.paint();
        std::vector<double> select_all, key, undo, redo;
        for (int i = 0; i < 5; ++i) {
            select_all.push_back(timed(editor, [&] { editor.press(Qt::Key_A, Qt::ControlModifier); }));
            key.push_back(timed(editor, [&] { editor.press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
            undo.push_back(timed(editor, [&] { editor.press(Qt::Key_Z, Qt::ControlModifier); }));
            redo.push_back(timed(editor, [&] { editor.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }));
            editor.press(Qt::Key_Z, Qt::ControlModifier);
        }
        report(prefix + "select_all_ms", percentile99(select_all));
        report(prefix + "over_key_ms", percentile99(key));
        report(prefix + "over_undo_ms", percentile99(undo));
        report(prefix + "over_redo_ms", percentile99(redo));
    }
}

// 10 M short lines, wrapped: the memo resized between its two sizes in the window and
// widths between them, with the middle line in view and then the first.
void runShortResize(Editor& editor, const fs::path&, bool ours)
{
    if (!ours)
        return;
    showText(editor, shortJapaneseLines(10'000'000), ssNone);
    for (auto [line, name] :
         {std::pair{editor.lineCount() / 2, "middle_resize_ms"}, std::pair{std::size_t(0), "top_resize_ms"}}) {
        editor.goToLine(line);
        editor.paint();
        std::vector<double> samples;
        for (int i = 0; i < 20; ++i) {
            const QSize size = i % 2 ? kWideMemoSize : kMemoSize + QSize(i * 8, i * 2);
            samples.push_back(timed(editor, [&] { editor.widget()->resize(size); }));
        }
        report(name, percentile99(samples));
    }
}

// One line of a million spaces: wrapped at both sizes, from its start, middle and end;
// then unwrapped.
void runSpaces(Editor& editor, const fs::path&, bool ours)
{
    if (!ours)
        return;
    constexpr std::size_t kSpaces = 1'000'000;
    showText(editor, std::u16string(kSpaces, u' '), ssNone);
    atSizes(editor, [&](const std::string& size) {
        keysAt(editor, 0, size + "start_", 30);
        keysAt(editor, kSpaces / 2, size + "middle_", 30);
        keysAt(editor, memoOf(editor).text().size(), size + "end_", 30);
    });
    editor.setStyle(ssBoth);
    editor.paint();
    keysAt(editor, kSpaces / 2, "nowrap_middle_", 30);
}

// 1,000 lines of 10,000 tabs: wrapped at both sizes, from the first line and the middle
// one; then unwrapped.
void runTabs(Editor& editor, const fs::path&, bool ours)
{
    if (!ours)
        return;
    showText(editor, linesOfTabs(1000, 10000), ssNone);
    const porlak::memo::TextTree& text = memoOf(editor).text();
    atSizes(editor, [&](const std::string& size) {
        keysAt(editor, 0, size + "start_", 30);
        keysAt(editor, text.lineStart(500) + 5000, size + "middle_", 30);
    });
    editor.setStyle(ssBoth);
    editor.paint();
    keysAt(editor, text.lineStart(500) + 5000, "nowrap_middle_", 30);
}

// One line with a tab every 16 words, unwrapped: keys at its start, middle and end, where
// an edit moves the tab stops after it; then wrapped, in the middle.
void runTabbedLine(Editor& editor, std::size_t units)
{
    showText(editor, tabbedLine(units), ssBoth);
    const std::size_t size = memoOf(editor).text().size();
    keysAt(editor, 0, "start_", 30);
    keysAt(editor, size / 2, "middle_", 30);
    keysAt(editor, memoOf(editor).text().size(), "end_", 30);
    editor.setStyle(ssNone);
    editor.paint();
    keysAt(editor, size / 2, "wrap_middle_", 30);
}

// The text doubled by Ctrl+A, Ctrl+C, Ctrl+End, Ctrl+V from 64 Mi units up to 512 Mi
// units, each key timed, the worst of each over the doublings; a doubling the capacity
// refuses ends them. Then a key in the middle of what was reached. Unwrapped, then wrapped.
void runDoubling(Editor& editor, const fs::path&, bool ours)
{
    if (!ours)
        return;
    porlak::TextMemo& memo = memoOf(editor);
    const std::pair<const char*, std::function<void()>> keys[] = {
        {"select_all_ms", [&] { editor.press(Qt::Key_A, Qt::ControlModifier); }},
        {"copy_ms", [&] { editor.press(Qt::Key_C, Qt::ControlModifier); }},
        {"ctrl_end_ms", [&] { editor.press(Qt::Key_End, Qt::ControlModifier); }},
        {"paste_ms", [&] { editor.press(Qt::Key_V, Qt::ControlModifier); }},
    };
    for (auto [style, prefix] : {std::pair{ssBoth, ""}, std::pair{ssNone, "wrap_"}}) {
        showText(editor, asciiUnits(std::size_t(64) << 20), style);
        std::map<std::string, double> worst;
        while (memo.text().size() < (std::size_t(512) << 20)) {
            const std::size_t before = memo.text().size();
            for (const auto& [name, press] : keys)
                worst[name] = std::max(worst[name], timed(editor, press));
            if (memo.text().size() == before)
                break;
        }
        for (const auto& [name, ms] : worst)
            report(prefix + name, ms);
        report(std::string(prefix) + "reached_m_units", double(memo.text().size()) / double(1 << 20));
        editor.placeCaret(memo.text().size() / 2);
        pressesP99(editor, 3, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        report(std::string(prefix) + "middle_key_ms",
               pressesP99(editor, 30, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    }
}

// Pastes in wrap mode of 4 lines of 40 kanji, whose rows are guessed until shown, with
// and without a line break after them: into 80 lines, of one row each (line 24 in view
// from the start) or wrapping to 1 to 3 rows at 385 px, at 44 places of line 24 in each
// of 24 texts, at both sizes, counting the pastes that leave the caret out of view; then
// 50 pastes in the middle of 100 MB of Japanese lines.
void runPasteWrap(Editor& editor, const fs::path&, bool ours)
{
    if (!ours)
        return;
    porlak::TextMemo& memo = memoOf(editor);
    std::u16string lines;
    for (int line = 0; line < 4; ++line) {
        if (line > 0)
            lines.push_back(u'\n');
        for (int i = 0; i < 40; ++i)
            lines.push_back(kKanji[std::size_t(line * 40 + i) % kKanji.size()]);
    }
    auto paste = [&] { editor.press(Qt::Key_V, Qt::ControlModifier); };
    editor.setStyle(ssNone);
    struct Lines {
        const char* name;
        std::size_t shortest;
        std::uint32_t spread;
    };
    for (auto [text_name, shortest, spread] : {Lines{"short_", 0, 26}, Lines{"wrapping_", 5, 76}})
        for (auto [pasted, name] : {std::pair{lines, "lines_"}, std::pair{lines + u'\n', "lines_break_"}}) {
            QGuiApplication::clipboard()->setText(porlak::to_qstring(pasted));
            atSizes(editor, [&](const std::string& size) {
                std::vector<double> samples;
                int out_of_view = 0;
                for (std::uint32_t seed = 0; seed < 24; ++seed) {
                    for (std::size_t place = 0; place < 44; ++place) {
                        editor.setText(japaneseLinesOf(80, seed * 7919, shortest, spread));
                        editor.paint();
                        const std::size_t start = memo.text().lineStart(24), end = memo.text().lineStart(25) - 1;
                        editor.placeCaret(start + (end - start) * place / 43);
                        editor.paint();
                        samples.push_back(timed(editor, paste));
                        out_of_view += memo.rectOf(memo.caretPosition()).isNull();
                    }
                }
                report(size + text_name + name + "paste_ms", percentile99(samples));
                report(size + text_name + name + "caret_out_of_view_of_1056", out_of_view);
            });
        }
    showText(editor, linesOfJapanese(100), ssNone);
    for (auto [pasted, name] : {std::pair{lines, "lines_"}, std::pair{lines + u'\n', "lines_break_"}}) {
        QGuiApplication::clipboard()->setText(porlak::to_qstring(pasted));
        std::vector<double> samples;
        int out_of_view = 0;
        editor.placeCaret(memo.text().size() / 2);
        editor.paint();
        for (int i = 0; i < 50; ++i) {
            samples.push_back(timed(editor, paste));
            out_of_view += memo.rectOf(memo.caretPosition()).isNull();
        }
        report(std::string("big_") + name + "paste_ms", percentile99(samples));
        report(std::string("big_") + name + "caret_out_of_view_of_50", out_of_view);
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
    {"capacity", "250 MiB of short ASCII lines with the window's capacity", "ascii.txt",
     [](Editor& e, const fs::path& f, bool ours) {
         if (ours)
             runCapacity(e, load(f));
     }},
};

// The shapes at the window's capacity, their texts made in memory; every figure is listed.
const Case kShapes[] = {
    {"capacity_half", "short ASCII lines, 8 Mi units more than half the window's capacity", "",
     [](Editor& e, const fs::path&, bool ours) {
         if (ours)
             runCapacity(e, asciiUnits(std::size_t(porlak::kMemoCapacity / 2) + (std::size_t(8) << 20)));
     }},
    {"capacity_full", "short ASCII lines up to 16 MiB below the window's capacity", "",
     [](Editor& e, const fs::path&, bool ours) {
         // Eight letters and a break a line: 9 units, 10 bytes in the file.
         if (ours)
             runCapacity(e, asciiUnits(std::size_t(porlak::kMemoCapacity - (std::uint64_t(16) << 20)) / 10 * 9));
     }},
    {"reader_select_all", "a screen reader started on 100 M units, then all typed over", "", runReaderSelectAll},
    {"short_resize", "10 M short lines wrapped, resized", "", runShortResize},
    {"spaces", "one line of a million spaces", "", runSpaces},
    {"tabs", "1,000 lines of 10,000 tabs", "", runTabs},
    {"tab_line_8m", "one unwrapped line of 8 M units, a tab every 16 words", "",
     [](Editor& e, const fs::path&, bool ours) {
         if (ours)
             runTabbedLine(e, 8'000'000);
     }},
    {"tab_line_32m", "one unwrapped line of 32 M units, a tab every 16 words", "",
     [](Editor& e, const fs::path&, bool ours) {
         if (ours)
             runTabbedLine(e, 32'000'000);
     }},
    {"tab_line_100m", "one unwrapped line of 100 M units, a tab every 16 words", "",
     [](Editor& e, const fs::path&, bool ours) {
         if (ours)
             runTabbedLine(e, 100'000'000);
     }},
    {"doubling", "doubled by Ctrl+A, Ctrl+C, Ctrl+End, Ctrl+V up to 512 Mi units", "", runDoubling},
    {"paste_wrap", "4 lines of 40 kanji pasted in wrap mode", "", runPasteWrap},
};

std::vector<const Case*> allCases()
{
    std::vector<const Case*> cases;
    for (const Case& c : kCases)
        cases.push_back(&c);
    for (const Case& c : kShapes)
        cases.push_back(&c);
    return cases;
}

bool isShape(const std::string& name)
{
    return std::any_of(std::begin(kShapes), std::end(kShapes), [&](const Case& c) { return name == c.name; });
}

int child(const std::string& name, const std::string& editor_name, const fs::path& file, bool screen_reader, int argc,
          char** argv)
{
    // Offscreen unless asked otherwise: under X11 the primary selection is exercised too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"),
                               {QStringLiteral("IPAMincho"), QStringLiteral("IPAPMincho")});
    if (name == "decode") {
        runDecode(file);
        return 0;
    }
    bool ours = editor_name == "ours";
    auto editor = makeEditor(ours);
    if (screen_reader && ours)
        listenAsScreenReader(*editor);
    for (const Case* c : allCases())
        if (name == c->name)
            c->run(*editor, file, ours);
    return 0;
}

// --- The driver ---------------------------------------------------------------------------

using porlak::bench::Figures;

// Runs one case in a child process, stopping it after `limit` seconds; the figures it
// printed until then, and whether it was stopped.
Figures runChild(const std::string& self, const std::string& name, const std::string& editor, const fs::path& file,
                 bool screen_reader, double limit, bool* stopped)
{
    std::fprintf(stderr, "  %s %s ...\n", name.c_str(), editor.c_str());
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(self.c_str(), self.c_str(), "--child", name.c_str(), editor.c_str(), file.c_str(),
              screen_reader ? "--screen-reader" : "-", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    auto start = Clock::now();
    *stopped = false;
    while (true) {
        int left = int(std::max(0.0, limit - secondsSince(start)) * 1000);
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, left) == 0) {
            kill(pid, SIGKILL);
            *stopped = true;
            break;
        }
        char buffer[4096];
        ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!*stopped && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        std::fprintf(stderr, "  %s %s failed\n", name.c_str(), editor.c_str());
    return porlak::bench::read_figures(text);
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
    std::fprintf(stderr, "usage: memo_bench [--no-plain] [--screen-reader] [--only case,case...] [--plain-limit "
                         "seconds] [--list]\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 6 && std::string(argv[1]) == "--child")
        return child(argv[2], argv[3], argv[4], std::string(argv[5]) == "--screen-reader", argc, argv);

    bool with_plain = true;
    bool screen_reader = false;
    double limit = 60;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--no-plain") {
            with_plain = false;
        } else if (arg == "--screen-reader") {
            screen_reader = true;
        } else if (arg == "--plain-limit" && i + 1 < argc) {
            limit = std::atof(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            std::stringstream names(argv[++i]);
            for (std::string name; std::getline(names, name, ',');)
                only.insert(name);
        } else if (arg == "--list") {
            for (const Case* c : allCases())
                std::printf("%-18s %s\n", c->name, c->what);
            return 0;
        } else {
            usage();
            return 2;
        }
    }

    char folder_template[] = "/tmp/memo_bench_XXXXXX";
    fs::path folder = mkdtemp(folder_template);
    std::string self = fs::read_symlink("/proc/self/exe");
    std::map<std::string, Result> decoded;
    std::map<std::string, double> file_mb;
    std::map<std::string, std::pair<Result, Result>> results;
    for (const Case* shape : allCases()) {
        const Case& c = *shape;
        if (!only.empty() && !only.count(c.name))
            continue;
        fs::path file = *c.file ? folder / c.file : fs::path("-");
        if (*c.file && !fs::exists(file)) {
            for (const TestFile& f : kFiles)
                if (std::string(f.name) == c.file) {
                    std::fprintf(stderr, "writing %s (%s)\n", file.c_str(), f.what);
                    writeCp932(file, f.make());
                }
            file_mb[c.file] = double(fs::file_size(file)) / 1e6;
            bool stopped;
            decoded[c.file].figures = runChild(self, "decode", "-", file, false, 1e9, &stopped);
        }
        bool stopped = false;
        Result& ours = results[c.name].first;
        ours.figures = runChild(self, c.name, "ours", file, screen_reader, 1e9, &stopped);
        ours.ran = true;
        if (with_plain && !isShape(c.name)) {
            Result& plain = results[c.name].second;
            plain.figures = runChild(self, c.name, "plain", file, false, limit, &plain.stopped);
            plain.ran = true;
        }
    }
    fs::remove_all(folder);

    std::printf("\nFiles and their baseline, reading and decoding them (best of 3):\n");
    for (const TestFile& f : kFiles)
        if (decoded.count(f.name))
            std::printf("  %-16s %-44s %7.1f MB  read+decode %.3f s\n", f.name, f.what, file_mb[f.name],
                        value(decoded[f.name], "decode_s"));

    auto print = [](const char* what, const std::string& ours, const std::string& plain, const std::string& ratio,
                    const char* goal) {
        std::printf("%-52s %10s %15s %11s   %s\n", what, ours.c_str(), plain.c_str(), ratio.c_str(), goal);
    };
    if (results.count("big")) {
        auto& [ours, plain] = results["big"];
        double decode = value(decoded["big.txt"], "decode_s");
        std::printf("\n");
        print("", "TextMemo", "QPlainTextEdit", "plain/ours", "goal");
        print("100 MB load + first paint, s", figure(ours, "load_paint_s", "%.3f", limit),
              figure(plain, "load_paint_s", "%.3f", limit),
              ratio(value(plain, "load_paint_s"), value(ours, "load_paint_s")), "plain/ours >= 5");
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
        print("  the tree's height, nodes", figure(ours, "height", "%.0f", limit),
              figure(ours, "one_pass_height", "%.0f", limit),
              ratio(value(ours, "height"), value(ours, "one_pass_height")), "");
        print("  line lookup, mean us", figure(ours, "line_us", "%.3f", limit),
              figure(ours, "one_pass_line_us", "%.3f", limit),
              ratio(value(ours, "line_us"), value(ours, "one_pass_line_us")), "pasted/one <= 2");
        print("  key press in the middle, p99 ms", figure(ours, "key_ms", "%.2f", limit),
              figure(ours, "one_pass_key_ms", "%.2f", limit),
              ratio(value(ours, "key_ms"), value(ours, "one_pass_key_ms")), "pasted/one <= 2");
        print("  the 30,000 pastes, s", figure(ours, "pastes_s", "%.2f", limit), "", "", "");
        print("  blocks in the text, the capacity let in", figure(ours, "blocks", "%.0f", limit), "", "", "30,001");
    }
    if (results.count("capacity")) {
        const Result& ours = results["capacity"].first;
        std::printf("\n");
        print("250 MiB of short ASCII lines, p99 ms", "no capacity", "capacity", "capacity/none", "goal");
        for (auto [name, what] :
             {std::pair{"first_key_ms", "  the first key"}, std::pair{"over_key_ms", "  select all, then a key"},
              std::pair{"over_undo_ms", "  its undo"}, std::pair{"over_redo_ms", "  its redo"},
              std::pair{"paste_ms", "  2 MiB pasted in the middle"}, std::pair{"paste_undo_ms", "  its undo"},
              std::pair{"paste_redo_ms", "  its redo"}}) {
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
            print(row.c_str(), figure(ours, figure_name, figure_name[0] == 'l' ? "%.3f" : "%.2f", limit),
                  figure(plain, figure_name, figure_name[0] == 'l' ? "%.3f" : "%.2f", limit),
                  ratio(value(plain, figure_name), value(ours, figure_name)),
                  figure_name[0] == 'l' ? "" : "ours <= 16");
        }
    }

    // The shapes at the window's capacity: each figure as the case named it, "_ms" ones
    // the 99th percentile (or the worst, where a case says so) of a step, goal 16 ms.
    if (std::any_of(std::begin(kShapes), std::end(kShapes), [&](const Case& c) { return results.count(c.name); }))
        std::printf("\nThe memo with the window's capacity of %ju MiB%s (\"_ms\": the 99th percentile of a step, goal "
                    "<= 16):\n",
                    porlak::kMemoCapacity >> 20, screen_reader ? ", a screen reader listening in every case" : "");
    for (const Case& c : kShapes) {
        if (!results.count(c.name))
            continue;
        std::printf("\n%s: %s\n", c.name, c.what);
        for (const auto& [name, ms] : results[c.name].first.figures)
            std::printf("  %-52s %10.2f\n", name.c_str(), ms);
    }

    // The shapes that froze the first memo: every step at most 16 ms (99th percentile).
    const char* columns[] = {"load_paint_s", "key_ms",    "enter_ms",  "undo_ms", "redo_ms",
                             "move_ms",      "select_ms", "scroll_ms", "goto_ms"};
    std::printf("\n%-36s %-6s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "p99 ms per step (goal <= 16)", "", "load s",
                "key", "Enter", "undo", "redo", "move", "select", "scroll", "go to");
    for (const Case& c : kCases) {
        if (!results.count(c.name) || std::string(c.name) == "big" || std::string(c.name) == "recovery" ||
            std::string(c.name) == "paste_block" || std::string(c.name) == "capacity" ||
            std::string(c.name).rfind("long_", 0) == 0)
            continue;
        auto& [ours, plain] = results[c.name];
        for (auto [result, label] : {std::pair{&ours, "ours"}, std::pair{&plain, "plain"}}) {
            if (!result->ran)
                continue;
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
