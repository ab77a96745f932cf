/*
 * Finds the recovery copies whose journal nobody has locked, takes them, and clears away bases
 * left alone. left_copies() locks each journal it returns, so a copy stays taken for as long as
 * its LeftCopy holds the descriptor. remove_left_copy() gives that lock up last, and file_since()
 * compares a journal's header with the file on disk.
 */
#include "recovery/left_copies.h"

#include "files/cache_folder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace porlak {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJournal = ".journal";
constexpr std::string_view kBase = ".base";

// The file open with a lock no running porlak holds; invalid when one does.
FileDescriptor claim(const fs::path& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK fails at once instead of waiting, and it also meets locks taken through another
    // open of the file in this same process.
    if (fd.valid() && ::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0)
        fd.reset();
    return fd;
}

}  // namespace

fs::path unsaved_folder()
{
    const fs::path cache = cache_folder();
    if (cache.empty())
        return {};
    const fs::path folder = cache / "unsaved";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder;
}

std::vector<LeftCopy> left_copies(const fs::path& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // Names begin with the time the copy began.
    std::sort(names.begin(), names.end());
    std::vector<LeftCopy> left;
    for (const std::string& name : names) {
        const std::string_view view(name);
        if (view.ends_with(kJournal)) {
            const std::string id = name.substr(0, name.size() - kJournal.size());
            LeftCopy copy{folder / name, folder / (id + std::string(kBase)), claim(folder / name)};
            if (copy.lock.valid())
                left.push_back(std::move(copy));
        } else if (view.ends_with(kBase)) {
            const std::string id = name.substr(0, name.size() - kBase.size());
            struct stat st;
            const fs::path journal = folder / (id + std::string(kJournal));
            // A base whose journal has not come yet is spared while its writer runs, since
            // RecoveryCopy locks the base before naming it. An lstat() error other than ENOENT
            // leaves the base as well.
            if (::lstat(journal.c_str(), &st) != 0 && errno == ENOENT && claim(folder / name).valid())
                ::unlink((folder / name).c_str());
        }
    }
    return left;
}

void remove_left_copy(LeftCopy& copy)
{
    // The journal first: a base without one is known to be left over.
    ::unlink(copy.journal.c_str());
    ::unlink(copy.base.c_str());
    copy.lock.reset();
}

FileSince file_since(const JournalHeader& header)
{
    if (header.file.empty())
        return FileSince::Same;
    const std::optional<FileStamp> now = stamp_of(header.file);
    if (!now)
        return FileSince::Gone;
    // A header without a stamp equals no present file's stamp, so it gives Changed.
    return now == header.stamp ? FileSince::Same : FileSince::Changed;
}

}  // namespace porlak
