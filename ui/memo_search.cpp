/*
 * Carries a search or a replace-all through the memo's text in short turns of the event loop. The
 * public calls lead to start(), which stores the run's settings, sets up the search through
 * restart() and takes the first turn at once. Further turns come from a zero timer until a step
 * reports that it is done, and finish() then selects the match or makes the edit. end() clears the
 * run before its outcome is signalled, so running() is already false in the slots.
 */
#include "memo_search.h"

#include "qstring_utf16.h"
#include "text_memo.h"

#include <QApplication>
#include <QTimerEvent>

#include <algorithm>

namespace porlak {

namespace {

// A turn of the event loop looks through the text for about this long, in stretches of
// this many starts, so that painting and keys never wait longer than about a frame.
constexpr qint64 kTurnMs = 12;
constexpr std::size_t kStretch = std::size_t(1) << 20;

}  // namespace

MemoSearch::MemoSearch(TextMemo* memo, QObject* parent) : QObject(parent), memo_(memo) {}

MemoSearch::~MemoSearch()
{
    // A run cut off here may have set the busy cursor, which belongs to the whole application and
    // would outlast this object.
    end();
}

QString MemoSearch::lastText() const
{
    return last_ ? last_->text : QString();
}

void MemoSearch::setPacing(std::size_t starts_per_turn, int working_after_ms)
{
    // With zero starts a turn would step nothing and the run would never finish.
    starts_per_turn_ = std::max<std::size_t>(starts_per_turn, 1);
    working_after_ms_ = working_after_ms;
}

void MemoSearch::find(const QString& text, memo::SearchOptions options, bool backwards)
{
    start(Run::Find, text, {}, options, backwards);
}

void MemoSearch::findAgain(bool backwards)
{
    if (last_)
        start(Run::Find, last_->text, {}, last_->options, backwards);
}

void MemoSearch::replace(const QString& text, const QString& replacement, memo::SearchOptions options)
{
    // start() checks this too, but only after the selection would have been replaced.
    if (running())
        return;
    const memo::SearchPattern pattern(utf16_view(text), options);
    const std::size_t from = std::min(memo_->anchorPosition(), memo_->caretPosition());
    const std::size_t to = std::max(memo_->anchorPosition(), memo_->caretPosition());
    // The match must end just where the selection does: with "abc" selected, a match of "ab"
    // replaces nothing.
    if (!pattern.empty() && from < to && memo::matchAt(memo_->text(), pattern, from) == to) {
        memo::TextTree with(to_u16string(replacement));
        const std::size_t end = from + with.size();
        if (!memo_->replaceRange(from, to, std::move(with), end, end)) {
            // start() isn't reached on this path, so the search is remembered here for
            // findAgain().
            last_ = Search{text, options};
            emit refused();
            return;
        }
    }
    find(text, options, false);
}

void MemoSearch::replaceAll(const QString& text, const QString& replacement, memo::SearchOptions options)
{
    start(Run::ReplaceAll, text, replacement, options, false);
}

void MemoSearch::start(Run run, const QString& text, const QString& replacement, memo::SearchOptions options,
                       bool backwards)
{
    // One run at a time: keys that come meanwhile wait for it, or stop it.
    if (running())
        return;
    last_ = Search{text, options};
    pattern_.emplace(utf16_view(text), options);
    if (pattern_->empty())
        return;
    run_ = run;
    replacement_ = replacement;
    backwards_ = backwards;
    said_working_ = false;
    clock_.start();
    restart();
    turn();
}

void MemoSearch::restart()
{
    revision_ = memo_->revision();
    if (run_ == Run::Find)
        find_.emplace(memo_->text(), *pattern_, memo_->anchorPosition(), memo_->caretPosition(), backwards_);
    else
        replace_all_.emplace(memo_->text(), *pattern_, to_u16string(replacement_));
}

void MemoSearch::turn()
{
    // Positions found in an older text would not fit this one. The clock runs on, so the wait
    // before working() still counts from start().
    if (memo_->revision() != revision_)
        restart();
    QElapsedTimer turn;
    turn.start();
    bool done = false;
    // The time is checked only between stretches. 1,500,000 starts go as 1,048,576 and then
    // 451,424, if the first leaves time.
    for (std::size_t left = starts_per_turn_; !done && left > 0 && turn.elapsed() < kTurnMs;) {
        const std::size_t take = std::min(left, kStretch);
        done = run_ == Run::Find ? find_->step(take) : replace_all_->step(take);
        left -= take;
    }
    if (done) {
        finish();
        return;
    }
    if (!said_working_ && clock_.elapsed() >= working_after_ms_) {
        said_working_ = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        emit working();
    }
    if (!turns_.isActive())
        turns_.start(0, this);
}

void MemoSearch::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == turns_.timerId())
        turn();
    else
        QObject::timerEvent(event);
}

void MemoSearch::finish()
{
    if (run_ == Run::Find) {
        // Copied out first, as end() destroys the search that holds them.
        const std::optional<memo::Match> match = find_->match();
        const bool wrapped = find_->wrapped(), backwards = backwards_;
        end();
        if (!match) {
            emit notFound(last_->text);
            return;
        }
        // The caret at the end the search went to, so the next one goes on from there.
        if (backwards)
            memo_->select(match->to, match->from);
        else
            memo_->select(match->from, match->to);
        emit found(wrapped, backwards);
        return;
    }
    memo::ReplaceAll& run = *replace_all_;
    const std::size_t count = run.count(), from = run.from(), to = run.to();
    if (count == 0) {
        end();
        emit notFound(last_->text);
        return;
    }
    memo::TextTree result = run.result();
    // The caret stays by the text it was beside.
    const std::size_t caret = memo_->caretPosition();
    // With 10 to 20 replaced by 14 units, a caret at 5 stays, one at 25 goes to 29, and one at 15
    // goes to 10.
    const std::size_t after = caret <= from ? caret : caret >= to ? caret - (to - from) + result.size() : from;
    end();
    if (memo_->replaceRange(from, to, std::move(result), after, after))
        emit replacedAll(count);
    else
        emit refused();
}

void MemoSearch::stop()
{
    if (!running())
        return;
    end();
    emit stopped();
}

void MemoSearch::end()
{
    run_ = Run::None;
    find_.reset();
    replace_all_.reset();
    turns_.stop();
    // Override cursors stack, so each one set is restored exactly once.
    if (said_working_) {
        said_working_ = false;
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace porlak
