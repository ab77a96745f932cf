/*
 * Turns the changes of a text into a base file and a growing journal, written by one worker thread
 * per copy. The window's methods put commands on queue_; work() takes the whole queue at once, has
 * run() handle the commands in order, and writes the edits gathered from them together. mutex_
 * guards the queue and the busy_, hurry_ and stop_ flags. Changes build on a Begin sent before
 * them, which begun_ keeps track of.
 */
#include "recovery/recovery_copy.h"

#include "files/file_descriptor.h"
#include "files/file_writes.h"
#include "files/temporary_file.h"
#include "recovery/kept_text_journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace porlak {

namespace fs = std::filesystem;

namespace {

// How long the copy's thread gathers changes before it writes and flushes them: typing
// costs one flush a half second, and a change is on disk well within two.
constexpr auto kGathering = std::chrono::milliseconds(500);

// Every copy still kept, so that exit() can bring them up to date.
std::mutex live_mutex;
std::vector<RecoveryCopy*> live_copies;

// Works on a snapshot, because keep() locks live_mutex itself and erases the copy from
// live_copies: holding the mutex here would deadlock, and walking the list would break as it
// shrinks.
void keep_live_copies()
{
    std::vector<RecoveryCopy*> copies;
    {
        std::lock_guard lock(live_mutex);
        copies = live_copies;
    }
    for (RecoveryCopy* copy : copies)
        copy->keep();
}

// Returns 0 or the errno. The lock belongs to the open file description, so it lasts until the
// copy's descriptor closes, and claim() in another run fails meanwhile.
int lock_file(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// The whole text's units in the file, a megabyte at a time.
int write_units(int fd, const TextSource& text)
{
    std::string buffer;
    off_t at = 0;
    int error = 0;
    auto write_out = [&] {
        if (!error)
            error = write_all(fd, buffer, at);
        at += off_t(buffer.size());
        buffer.clear();
    };
    text.read([&](std::u16string_view piece) {
        while (!piece.empty()) {
            // Room left in the buffer, in units: with 1,000,000 bytes held it is 524,288 - 500,000
            // = 24,288, so the buffer never passes 1,048,576 bytes.
            const std::size_t taken = std::min(piece.size(), (std::size_t(1) << 19) - buffer.size() / 2);
            buffer.append(reinterpret_cast<const char*>(piece.data()), taken * sizeof(char16_t));
            piece.remove_prefix(taken);
            if (buffer.size() >= std::size_t(1) << 20)
                write_out();
        }
    });
    write_out();
    return error;
}

}  // namespace

struct RecoveryCopy::Command {
    enum Kind { Begin, Change, Discard, RemoveLeft };
    explicit Command(Kind kind) : kind(kind) {}

    Kind kind;
    JournalHeader header;
    bool from_file = false;
    std::unique_ptr<const TextSource> whole;
    bool has_change = false;
    std::uint64_t pos = 0, removed = 0;
    std::unique_ptr<const TextSource> inserted;
    std::optional<LeftCopy> left;
};

// The copy's files while it is kept, open and locked.
struct RecoveryCopy::Files {
    FileDescriptor folder;
    std::string base_name, journal_name;
    std::optional<TemporaryFile> base, journal;
    off_t journal_size = 0;

    // The journal goes first, so a run that ends between the two leaves a lone base, which
    // left_copies() clears. A name is empty until its file was given it, so a half-made copy can
    // be removed too.
    void remove()
    {
        if (!journal_name.empty())
            ::unlinkat(folder.get(), journal_name.c_str(), 0);
        if (!base_name.empty())
            ::unlinkat(folder.get(), base_name.c_str(), 0);
        journal.reset();
        base.reset();
    }
};

RecoveryCopy::RecoveryCopy(fs::path folder) : folder_(std::move(folder))
{
    static std::once_flag hooked;
    std::call_once(hooked, [] { std::atexit(keep_live_copies); });
    {
        std::lock_guard lock(live_mutex);
        live_copies.push_back(this);
    }
    worker_ = std::thread([this] { work(); });
}

RecoveryCopy::~RecoveryCopy()
{
    keep();
}

void RecoveryCopy::text_loaded(const fs::path& file, std::optional<FileStamp> stamp)
{
    if (kept_)
        return;
    discard();
    file_ = file;
    stamp_ = stamp;
    from_file_ = stamp.has_value();
}

void RecoveryCopy::text_saved(const fs::path& file, std::optional<FileStamp> stamp)
{
    if (kept_)
        return;
    discard();
    file_ = file;
    stamp_ = stamp;
    // What a save writes may load as other characters (U+301C saves as 〜's code, which
    // loads as U+FF5E): the file's bytes are no base for the text.
    from_file_ = false;
}

void RecoveryCopy::changed(std::uint64_t pos, std::uint64_t removed, std::unique_ptr<const TextSource> inserted,
                           const std::function<std::unique_ptr<const TextSource>()>& whole)
{
    if (kept_ || folder_.empty())
        return;
    Command command{begun_ ? Command::Change : Command::Begin};
    command.has_change = true;
    command.pos = pos;
    command.removed = removed;
    command.inserted = std::move(inserted);
    // The first change sends both the edit and the whole text after it, as the worker picks the
    // base later. If "ab" was loaded and "c" typed at 2, the base is either the file's "ab", with
    // the edit (2, 0, "c") in the journal, or the units "abc" with no edit.
    if (!begun_) {
        command.header.file = file_;
        command.header.stamp = stamp_;
        command.from_file = from_file_;
        command.whole = whole();
        begun_ = true;
        // The memo has left the file's bytes behind, so a copy begun after a discard() must start
        // from units.
        from_file_ = false;
    }
    send(std::move(command));
}

void RecoveryCopy::discard()
{
    if (kept_ || !begun_)
        return;
    begun_ = false;
    send(Command{Command::Discard});
}

void RecoveryCopy::take_over(const fs::path& file, std::optional<FileStamp> stamp,
                             std::unique_ptr<const TextSource> whole, LeftCopy left)
{
    if (kept_ || folder_.empty())
        return;
    discard();
    file_ = file;
    stamp_ = stamp;
    from_file_ = false;
    Command begin{Command::Begin};
    begin.header.file = file;
    begin.header.stamp = stamp;
    begin.whole = std::move(whole);
    send(std::move(begin));
    begun_ = true;
    Command remove{Command::RemoveLeft};
    remove.left = std::move(left);
    send(std::move(remove));
}

void RecoveryCopy::flush()
{
    std::unique_lock lock(mutex_);
    if (!worker_.joinable())
        return;
    hurry_ = true;
    wake_.notify_all();
    // busy_ is needed beside the empty queue, since work() empties the queue before it has run the
    // commands.
    done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    hurry_ = false;
}

void RecoveryCopy::keep()
{
    if (kept_)
        return;
    // Set before anything else, so later calls from the window and a second keep(), such as the
    // destructor's after exit(), do nothing.
    kept_ = true;
    flush();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        wake_.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
    std::lock_guard lock(live_mutex);
    std::erase(live_copies, this);
}

void RecoveryCopy::send(Command command)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(command));
    wake_.notify_all();
}

void RecoveryCopy::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty())
            return;
        // Changes that come meanwhile join this round, so typing is flushed in rounds.
        if (!hurry_ && !stop_)
            wake_.wait_for(lock, kGathering, [this] { return hurry_ || stop_; });
        std::deque<Command> commands;
        commands.swap(queue_);
        busy_ = true;
        lock.unlock();
        std::string edits;
        for (Command& command : commands)
            run(command, edits);
        // After a failure here the journal is closed, and run() skips Changes until the next
        // Begin: an edit's position makes sense only when every earlier edit is there.
        if (files_ && files_->journal && !edits.empty()) {
            if (write_all(files_->journal->fd(), edits, files_->journal_size) != 0 ||
                ::fdatasync(files_->journal->fd()) != 0)
                files_->journal.reset();
            else
                files_->journal_size += off_t(edits.size());
        }
        commands.clear();
        lock.lock();
        busy_ = false;
        done_.notify_all();
    }
}

void RecoveryCopy::run(Command& command, std::string& edits)
{
    // Edits gathered for the journal go before anything that ends it.
    auto write_edits = [&] {
        if (files_ && files_->journal && !edits.empty() &&
            write_all(files_->journal->fd(), edits, files_->journal_size) == 0)
            files_->journal_size += off_t(edits.size());
        edits.clear();
    };
    switch (command.kind) {
    case Command::Change:
        if (files_ && files_->journal)
            append_edit(edits, command.pos, command.removed, *command.inserted);
        return;
    case Command::Discard:
        edits.clear();
        if (files_)
            files_->remove();
        files_.reset();
        return;
    case Command::RemoveLeft:
        write_edits();
        remove_left_copy(*command.left);
        return;
    case Command::Begin:
        break;
    }
    edits.clear();
    if (files_)
        files_->remove();
    files_ = std::make_unique<Files>();
    Files& files = *files_;
    files.folder = FileDescriptor(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // The time leads so that names sort by age; the process id and the counter keep apart copies
    // begun at the same tick.
    const std::string id = std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(next_id_++);
    TemporaryFile& base = files.base.emplace();
    int error = files.folder.valid() ? base.create(files.folder.get()) : errno;
    if (!error)
        error = lock_file(base.fd());
    JournalHeader& header = command.header;
    std::string journal_start;
    bool copied = false;
    if (!error && command.from_file) {
        // The file's bytes, if they are still those that were loaded; else the text.
        FileDescriptor source(::open(header.file.c_str(), O_RDONLY | O_CLOEXEC));
        // from_file is only set with a stamp, so header.stamp can be read. The stamp is taken from
        // the open descriptor, so it describes the very file being copied, and the base's size is
        // checked to refuse a copy that came out short.
        if (source.valid() && stamp_of(source.get()) == header.stamp &&
            copy_bytes(source.get(), base.fd(), off_t(header.stamp->size)) == 0 &&
            stamp_of(base.fd())->size == header.stamp->size) {
            copied = true;
            header.base = BaseKind::FileBytes;
            header.base_size = std::uint64_t(header.stamp->size);
            journal_start = encode_header(header);
            append_edit(journal_start, command.pos, command.removed, *command.inserted);
        } else if (::ftruncate(base.fd(), 0) != 0) {
            error = errno;
        }
    }
    // A given-up copy was cut to zero bytes above, as write_units() starts at 0 and longer old
    // bytes would stay behind the text. No edit is added: the whole already includes it.
    if (!error && !copied) {
        header.base = BaseKind::Units;
        header.base_size = command.whole->size() * sizeof(char16_t);
        error = write_units(base.fd(), *command.whole);
        journal_start = encode_header(header);
    }
    command.whole.reset();
    // Flushed before it gets its name, and before the journal gets one, so a crash can't leave a
    // journal whose base lacks data.
    if (!error && ::fsync(base.fd()) != 0)
        error = errno;
    if (!error && !(error = base.keep(id + ".base")))
        files.base_name = id + ".base";
    // The journal gets its name last: a journal always has its whole base.
    TemporaryFile& journal = files.journal.emplace();
    if (!error)
        error = journal.create(files.folder.get());
    if (!error)
        error = lock_file(journal.fd());
    if (!error)
        error = write_all(journal.fd(), journal_start, 0);
    if (!error && ::fsync(journal.fd()) != 0)
        error = errno;
    if (!error && !(error = journal.keep(id + ".journal")))
        files.journal_name = id + ".journal";
    if (!error)
        error = sync_folder(files.folder.get(), journal.fd());
    // files_ stays set but without a journal, so Changes are dropped until a new Begin.
    if (error) {
        files.remove();
        return;
    }
    files.journal_size = off_t(journal_start.size());
}

}  // namespace porlak
