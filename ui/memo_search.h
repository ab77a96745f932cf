#pragma once

#include "text_replace.h"
#include "text_search.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace porlak {

class TextMemo;

// Find and Replace on the memo's text. A run looks through the text a stretch at a time on
// the event loop (memo::FindRun, memo::ReplaceAll over a copy of the text), so that the
// windows keep painting however long it takes and it can be stopped; one that takes longer
// than a moment says it is working. A run whose text the memo changed meanwhile starts
// again on the text as it is. Selecting a match moves the memo's selection and is no edit;
// a replace is the user's edit, with the memo's capacity and undo.
class MemoSearch : public QObject {
    Q_OBJECT

public:
    explicit MemoSearch(TextMemo* memo, QObject* parent = nullptr);
    ~MemoSearch() override;

    // The text and options of the last search, for F3 in the memo.
    bool hasLast() const { return last_.has_value(); }
    QString lastText() const;

    void find(const QString& text, memo::SearchOptions options, bool backwards);
    void findAgain(bool backwards);
    // Replaces the selection when it is a match, then finds the next one.
    void replace(const QString& text, const QString& replacement, memo::SearchOptions options);
    // Replaces every match in the text, as one edit.
    void replaceAll(const QString& text, const QString& replacement, memo::SearchOptions options);

    bool running() const { return run_ != Run::None; }
    void stop();

    // How a run goes: how many starts a turn of the event loop looks at, at most, and after
    // how long it says it is working.
    void setPacing(std::size_t starts_per_turn, int working_after_ms);

signals:
    // A run has taken longer than a moment; it goes on.
    void working();
    void found(bool wrapped, bool backwards);
    void notFound(const QString& text);
    void replacedAll(std::size_t count);
    // The memo refused the replacement: it would have made the text too large.
    void refused();
    void stopped();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Run { None, Find, ReplaceAll };
    struct Search {
        QString text;
        memo::SearchOptions options;
    };

    void start(Run run, const QString& text, const QString& replacement, memo::SearchOptions options, bool backwards);
    // Begins the run anew on the memo's text as it is now.
    void restart();
    void turn();
    void finish();
    void end();

    TextMemo* memo_;
    std::optional<Search> last_;
    Run run_ = Run::None;
    std::optional<memo::SearchPattern> pattern_;
    QString replacement_;
    bool backwards_ = false;
    std::optional<memo::FindRun> find_;
    std::optional<memo::ReplaceAll> replace_all_;
    std::uint64_t revision_ = 0;
    QBasicTimer turns_;
    QElapsedTimer clock_;
    bool said_working_ = false;
    std::size_t starts_per_turn_ = SIZE_MAX;
    int working_after_ms_ = 100;
};

}  // namespace porlak
