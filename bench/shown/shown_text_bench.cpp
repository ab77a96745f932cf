// What the text as it looks costs on a large text, each figure beside a baseline from the
// same run: building the index against one pass of std::count over the text, a question
// (an offset both ways and 80 characters of text) and an edit's recount against reading
// one block of the text.
#include "codec/cp932.h"
#include "shown_text_index.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace {

double seconds_of(auto&& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Japanese lines with a mark and a duplicate code here and there, decoded as from a file.
std::u16string generate_text(std::size_t target_bytes)
{
    const std::string pieces[] = {
        "\x8C\xE1\x94\x79\x82\xCD\x94\x4C\x82\xC5\x82\xA0\x82\xE9\x81\x42",  // 吾輩は猫である。
        "\x96\xBC\x91\x4F\x82\xCD\x82\xDC\x82\xBE\x96\xB3\x82\xA2\x81\x42",  // 名前はまだ無い。
        "Shift_JIS ",
        "\x87\x40\x87\x41",
        "\x87\x90",
        "\xED\x40",
        "\x80",
        "\r\n",
    };
    std::mt19937 random(15);
    std::discrete_distribution<std::size_t> piece({30, 30, 10, 5, 1, 1, 1, 8});
    std::string bytes;
    while (bytes.size() < target_bytes)
        bytes += pieces[piece(random)];
    return porlak::cp932::decode(bytes);
}

}  // namespace

int main()
{
    const std::u16string text = generate_text(std::size_t(100) << 20);
    std::printf("text: 100 MiB of Shift-JIS, %zu UTF-16 units\n", text.size());
    auto reader = [&text](std::size_t from, std::size_t to, const std::function<void(std::u16string_view)>& piece) {
        piece(std::u16string_view(text).substr(from, to - from));
    };

    std::size_t breaks = 0;
    double scan = seconds_of([&] { breaks = std::size_t(std::count(text.begin(), text.end(), u'\n')); });
    porlak::memo::ShownTextIndex shown(reader);
    shown.reset(text.size());
    std::size_t characters = 0;
    double build = seconds_of([&] { characters = shown.size(); });
    std::printf(
        "build the index:   %8.3f s   std::count over the text %8.3f s   ratio %.1f  (%zu characters, %zu lines)\n",
        build, scan, build / scan, characters, breaks);

    std::mt19937 random(10);
    constexpr int kQuestions = 2000;
    std::size_t sink = 0;
    double read = seconds_of([&] {
        for (int i = 0; i < kQuestions; ++i)
            sink += std::u16string(text, random() % (text.size() - 16384), 16384).size();
    });
    double ask = seconds_of([&] {
        for (int i = 0; i < kQuestions; ++i) {
            std::size_t offset = random() % characters;
            sink += shown.shownOffset(shown.position(offset));
            sink += shown.textOfCharacters(offset, std::min(characters, offset + 80)).size();
        }
    });
    std::printf("a question:        %8.1f us   reading one block        %8.1f us   ratio %.1f\n",
                1e6 * ask / kQuestions, 1e6 * read / kQuestions, ask / read);

    // An edit as the memo reports one: a unit replaced (by itself, so the text stays).
    constexpr int kEdits = 2000;
    double edit = seconds_of([&] {
        for (int i = 0; i < kEdits; ++i)
            shown.replaced(random() % text.size(), 1, 1);
    });
    std::printf("an edit's recount: %8.1f us   reading one block        %8.1f us   ratio %.1f\n", 1e6 * edit / kEdits,
                1e6 * read / kQuestions, (edit / kEdits) / (read / kQuestions));
    sink += shown.size() == characters;
    return sink == 0;
}
