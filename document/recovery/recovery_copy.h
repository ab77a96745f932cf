#pragma once

#include "recovery/file_stamp.h"
#include "recovery/left_copies.h"
#include "recovery/text_source.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace porlak {

// A recovery copy of the memo's text while it holds changes that are not saved, so that
// a crash, a kill or a lost display loses at most the last moments of typing. The copy
// begins with the first change: a base (a copy of the loaded file's bytes, made in the
// kernel, or else the text as it was then) and a journal of every change since, so each
// change costs what it changed, whatever the text's size. Files are written, and flushed
// to disk, on a thread of the copy's own, at most half a second after a change; the
// window's thread never waits for the disk but in flush() and keep().
//
// The window tells it what happens to the text; a copy that can't be written (a full
// disk) stops at its last whole change until the next text begins one anew.
class RecoveryCopy {
public:
    // Copies are kept in folder; none at all when it is empty.
    explicit RecoveryCopy(std::filesystem::path folder);
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;
    // As keep().
    ~RecoveryCopy();

    // The memo holds the text loaded from file, whose stamp was taken around the load
    // (none when it changed meanwhile). The copy of the text before goes.
    void text_loaded(const std::filesystem::path& file, std::optional<FileStamp> stamp);
    // The memo's text was saved to file, which then had the stamp. The copy goes.
    void text_saved(const std::filesystem::path& file, std::optional<FileStamp> stamp);
    // A change of the memo's text: at pos, `removed` units gave way to `inserted`. The first
    // change of a text asks for the whole of it, as it is after the change.
    void changed(std::uint64_t pos, std::uint64_t removed, std::unique_ptr<const TextSource> inserted,
                 const std::function<std::unique_ptr<const TextSource>()>& whole);
    // The text counts as untouched again: its copy goes. The next change begins one anew.
    void discard();
    // The memo holds a text given back from a copy left behind, touched: this copy keeps
    // it from now on, and the left one is removed once this one is on disk.
    void take_over(const std::filesystem::path& file, std::optional<FileStamp> stamp,
                   std::unique_ptr<const TextSource> whole, LeftCopy left);

    // Waits until every change so far is on disk.
    void flush();
    // porlak ends without the text saved: flush(), and the copy stays as it is whatever
    // the window says from now on. Copies still kept by a program that calls exit() (as
    // Qt does when the display goes) are kept so too.
    void keep();

private:
    struct Command;
    struct Files;
    void send(Command command);
    void work();
    void run(Command& command, std::string& edits);

    const std::filesystem::path folder_;
    // The window's side.
    std::filesystem::path file_;
    std::optional<FileStamp> stamp_;
    // The memo holds the file's bytes as decoded, unchanged since the load.
    bool from_file_ = false;
    bool begun_ = false;
    bool kept_ = false;

    // Shared with the copy's thread.
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Command> queue_;
    bool busy_ = false, hurry_ = false, stop_ = false;

    // The copy's thread alone.
    std::unique_ptr<Files> files_;
    std::uint64_t next_id_ = 0;
    std::thread worker_;
};

}  // namespace porlak
