// Find and Replace All on 100 MB of Japanese text (52 million UTF-16 units), each figure
// beside a baseline measured in the same run:
// - a search that finds nothing, against std::boyer_moore_horspool_searcher over a flat
//   copy of the same text, and with the options off (case and width folded) against the
//   exact search;
// - Replace All of a million matches in the memo (the result built, the edit made and the
//   view updated), against one copy of the whole text, with the memory it took per byte of
//   text, and the 99th percentile of its undo and redo with their paint.
#include "best_time.h"
#include "qstring_utf16.h"
#include "text_memo.h"
#include "text_replace.h"
#include "text_search.h"

#include <QApplication>
#include <QKeyEvent>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using porlak::memo::SearchOptions;
using porlak::memo::SearchPattern;
using porlak::memo::TextTree;

const std::u16string kKanji = u"日本語文字列表示編集保存読込画面行末端中央速度試験東京大阪名古屋京都神戸福岡札幌仙台"
                              u"新旧上下左右前後内外高低長短早遅明暗白黒赤青黄緑春夏秋冬朝昼夜今昔年月日時分秒週間";

// Japanese prose in lines of about 80 bytes, as the memo's benchmark writes it: kana and
// kanji with now and then a few ASCII letters.
std::u16string japanese(std::size_t units, std::mt19937& random)
{
    std::u16string text;
    text.reserve(units + 64);
    std::uniform_int_distribution<int> pick(0, 99), line(30, 49);
    while (text.size() < units) {
        for (int n = line(random); n > 0; --n) {
            const int p = pick(random);
            if (p < 40)
                text.push_back(char16_t(0x3041 + random() % 83));
            else if (p < 55)
                text.push_back(char16_t(0x30A1 + random() % 86));
            else if (p < 88)
                text.push_back(kKanji[random() % kKanji.size()]);
            else if (p < 94)
                text.push_back(p % 2 ? u'、' : u'。');
            else
                text.push_back(char16_t(u'a' + random() % 26));
        }
        text.push_back(u'\n');
    }
    return text;
}

double seconds(const std::function<void()>& run)
{
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double percentile99(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(std::ceil(0.99 * double(samples.size()))) - 1)];
}

long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The most the process has held since the last reset, which this also does.
long peakSinceReset()
{
    long peak = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stol(line.substr(6)) * 1024;
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

void searches(const std::u16string& flat)
{
    const TextTree tree(flat);
    std::printf(
        "\nA search that finds nothing, over the whole text (best of 3); goals: BMH/exact >= 1, folded/exact <= 3\n");
    std::printf("%10s %10s %10s %10s %13s  %s\n", "BMH ms", "exact ms", "folded ms", "BMH/exact", "folded/exact",
                "pattern");
    const std::u16string patterns[] = {u"東京特許許可局", u"のは存在しない", u"needle", u"ｹﾝｻｸ"};
    for (const std::u16string& pattern : patterns) {
        const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
        bool found = false;
        const double bmh = porlak::bench::best_seconds(
            [&] { found |= std::search(flat.begin(), flat.end(), searcher) != flat.end(); });
        auto ours = [&](SearchOptions options) {
            const SearchPattern compiled(pattern, options);
            return porlak::bench::best_seconds([&] { found |= findFirst(tree, compiled, 0, tree.size()).has_value(); });
        };
        const double exact = ours({true, true});
        const double folded = ours({false, false});
        std::printf("%10.1f %10.1f %10.1f %10.2f %13.2f  %s%s\n", bmh * 1e3, exact * 1e3, folded * 1e3, bmh / exact,
                    folded / exact, porlak::to_qstring(pattern).toStdString().c_str(), found ? "  (found!)" : "");
    }
}

void press(porlak::TextMemo& memo, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&memo, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&memo, &up);
}

void paint(porlak::TextMemo& memo)
{
    memo.viewport()->repaint();
    QApplication::processEvents();
}

void replaceAll(std::u16string text, std::mt19937& random)
{
    // A half-width word about every 52 units, found as its full-width twin with the
    // options off, replaced by as many units.
    const std::u16string word = u"ｹﾝｻｸ";
    std::size_t words = 0;
    for (std::size_t at = random() % 94; at + word.size() < text.size(); at += 1 + random() % 93) {
        if (text[at] == u'\n')
            continue;
        text.replace(at, word.size(), word);
        at += word.size();
        ++words;
    }
    const double text_bytes = double(text.size() * sizeof(char16_t));
    std::printf("\nReplace All: %zu words of %zu units in %zu units (%.0f MiB)\n", words, word.size(), text.size(),
                text_bytes / double(1 << 20));

    std::u16string copy;
    const double baseline = porlak::bench::best_seconds([&] { copy = text; });
    copy = {};

    porlak::TextMemo memo;
    memo.resize(800, 600);
    memo.setScrollBars(ssBoth);
    memo.show();
    memo.setMemoText(std::move(text));
    paint(memo);
    const long before = residentBytes();
    peakSinceReset();

    std::size_t count = 0;
    const double took = seconds([&] {
        porlak::memo::ReplaceAll run(memo.text(), SearchPattern(u"ケンサク", {}), u"けんさく");
        while (!run.step(std::size_t(1) << 20)) {}
        count = run.count();
        memo.replaceRange(run.from(), run.to(), run.result(), 0, 0);
        paint(memo);
    });
    const long peak = std::max(peakSinceReset(), residentBytes());
    std::printf("replaced %zu in %.0f ms (goal <= 1000), copying the whole text takes %.0f ms: ratio %.1f\n", count,
                took * 1e3, baseline * 1e3, took / baseline);
    std::printf("memory: %.2f bytes more per byte of text at the peak (goal <= 1)\n",
                double(peak - before) / text_bytes);

    std::vector<double> undo, redo;
    for (int round = 0; round < 50; ++round) {
        undo.push_back(seconds([&] {
            press(memo, Qt::Key_Z, Qt::ControlModifier);
            paint(memo);
        }));
        redo.push_back(seconds([&] {
            press(memo, Qt::Key_Y, Qt::ControlModifier);
            paint(memo);
        }));
    }
    std::printf("undo p99 %.2f ms, redo p99 %.2f ms (goal <= 16), with their paint\n", percentile99(undo) * 1e3,
                percentile99(redo) * 1e3);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::mt19937 random(11);
    std::u16string text = japanese(std::size_t(100) << 19, random);
    std::printf("text: %zu UTF-16 units (%zu MiB)\n", text.size(), text.size() * 2 >> 20);
    searches(text);
    replaceAll(std::move(text), random);
    return 0;
}
