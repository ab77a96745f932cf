/*
 * Builds the two benchmark texts in UTF-16, one by joining fixed Japanese pieces through
 * lines_of_pieces, the other by drawing whole lines from three makers of CSV, log and source text.
 * The makers take one generator by reference, so each draw moves the state that later draws start
 * from, and a changed table or an added draw alters the text after it. Size is tested only between
 * whole lines or blocks, so a result reaches its target and can run past it.
 */
#include "sample_texts.h"

#include "generated_text.h"

#include <iterator>
#include <random>
#include <string_view>

namespace porlak::bench {
namespace {

// Both bounds are inclusive. The decimal digits are ASCII, so widening them one char at a time
// gives correct UTF-16.
std::u16string number(std::mt19937& random, int low, int high)
{
    std::string digits = std::to_string(std::uniform_int_distribution<int>(low, high)(random));
    return std::u16string(digits.begin(), digits.end());
}

// N is deduced from the table, so a table can grow without a count to update. The distribution
// includes its upper bound, hence N - 1.
template <std::size_t N>
std::u16string_view pick(std::mt19937& random, const std::u16string_view (&choices)[N])
{
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

std::u16string csv_line(std::mt19937& random)
{
    static constexpr std::u16string_view names[] = {u"山田 太郎",  u"Suzuki Hanako", u"佐藤 一郎",
                                                    u"Tanaka Ken", u"高橋 美咲",     u"ITO Yuki"};
    static constexpr std::u16string_view cities[] = {u"Tokyo", u"東京都", u"Osaka", u"Nagoya", u"札幌市", u"Fukuoka"};
    static constexpr std::u16string_view states[] = {u"shipped", u"pending", u"済", u"cancelled"};
    // Months 10 to 12 and days 10 to 28 have two digits without padding, and each such day exists
    // in each of those months.
    return number(random, 10000, 99999) + u",2026-" + number(random, 10, 12) + u"-" + number(random, 10, 28) + u"," +
           std::u16string(pick(random, names)) + u"," + std::u16string(pick(random, cities)) + u"," +
           number(random, 100, 99999) + u"." + number(random, 10, 99) + u"," + std::u16string(pick(random, states));
}

std::u16string log_line(std::mt19937& random)
{
    static constexpr std::u16string_view messages[] = {
        // clang-format off
        u"GET /api/v1/items?id=", u"POST /api/v1/orders user=", u"cache miss for key session:",
        u"接続がタイムアウトしました timeout=", u"retrying request attempt=", u"ファイルを保存しました size=",
        // clang-format on
    };
    // INFO stands twice, so it takes two draws in five. The levels are padded to five characters,
    // which keeps the bracket after them in one column.
    static constexpr std::u16string_view levels[] = {u"INFO ", u"INFO ", u"DEBUG", u"WARN ", u"ERROR"};
    return u"2026-12-18T" + number(random, 10, 23) + u":" + number(random, 10, 59) + u":" + number(random, 10, 59) +
           u"." + number(random, 100, 999) + u"Z " + std::u16string(pick(random, levels)) + u" [worker-" +
           number(random, 1, 8) + u"] " + std::u16string(pick(random, messages)) + number(random, 1, 99999);
}

std::u16string source_line(std::mt19937& random)
{
    // Each line is drawn on its own, so braces don't balance. Three of the twelve entries hold
    // Japanese.
    static constexpr std::u16string_view lines[] = {
        // clang-format off
        u"    for (std::size_t i = 0; i < count; ++i) {",
        u"        total += prices[i] * quantities[i];  // 税抜きの合計",
        u"    }",
        u"    // 在庫が足りない場合は注文を保留にする",
        u"    if (stock < requested) return Status::kPending;",
        u"    const auto name = customer.display_name();",
        u"    log.info(\"order {} accepted\", order.id());",
        u"}",
        u"",
        u"/// 注文を確定して請求書を作る。",
        u"Invoice make_invoice(const Order& order, const TaxTable& taxes)",
        u"{",
        // clang-format on
    };
    return std::u16string(pick(random, lines));
}

}  // namespace

std::u16string japanese_text(std::size_t target_units)
{
    const std::u16string pieces[] = {
        // clang-format off
        u"吾輩は猫である。", u"名前はまだ無い。", u"どこで生れたかとんと見当がつかぬ。",
        u"東京都千代田区", u"２０２６年１２月１８日", u"会議の資料を送ります。", u"よろしくお願いいたします。",
        u"ﾃｽﾄﾃﾞｰﾀ", u"ファイルを保存しました", u"「こんにちは」と言った。", u"（株）山田商事",
        u"第３章　文字コードについて", u"Shift_JIS ", u"version 1.2.3 ", u"http://example.jp/ ",
        u"①②③", u"≒≡∫", u"漢字かな交じり文", u"、", u"。", u"・", u"ABC-123 ",
        // clang-format on
    };
    return lines_of_pieces(pieces, target_units, 932);
}

std::u16string ascii_heavy_text(std::size_t target_units)
{
    std::mt19937 random(1252);
    std::uniform_int_distribution<int> kind(0, 2), length(20, 200);
    std::u16string text;
    text.reserve(target_units + 256);
    while (text.size() < target_units) {
        // Files of one kind at a time, as they are on disk.
        int k = kind(random);
        // A block is 20 to 200 lines of one kind, and the outer loop looks at the size again only
        // once the block is complete.
        for (int n = length(random); n > 0; --n) {
            text += k == 0 ? csv_line(random) : k == 1 ? log_line(random) : source_line(random);
            text += u'\n';
        }
    }
    return text;
}

}  // namespace porlak::bench
