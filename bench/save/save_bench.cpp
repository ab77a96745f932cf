// Saves of a 100 MB file on each way of saving, beside the least any save costs: the
// same bytes written to a new file and flushed, measured in the same run and folder.
#include "files/text_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Calls prepare before each of the five runs but outside the clock, so setup costs don't count.
// The smallest time is returned, because interference from the rest of the system mostly adds
// time.
double best_seconds(const std::function<void()>& prepare, const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The fsync is part of the work: as the baseline it times the flush too, and as preparation it
// keeps the old bytes' write-back out of the save timed next. A short write counts as a failure
// and ends the run.
void put(const fs::path& file, const std::string& bytes)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0) {
        std::perror(file.c_str());
        std::exit(1);
    }
    ::close(fd);
}

void save(const fs::path& file, const std::string& bytes)
{
    if (porlak::Status status = porlak::write_file(file, bytes); !status.ok()) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), status.failure().reason.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().native()) / "porlak-save-bench";
    // Clears what an earlier run left when it ended through std::exit, which skips the removal at
    // the end of main. Only the subfolder goes, not the folder given as argument.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::size_t size = 100 << 20;
    const std::string old_bytes(size, 'o');
    // 4096 bytes longer than the old text and different in every byte, so a save changes both size
    // and content.
    const std::string new_bytes(size + 4096, 'n');
    const fs::path file = folder / "a.txt";

    const double baseline =
        best_seconds([&] { fs::remove(folder / "fresh.txt"); }, [&] { put(folder / "fresh.txt", new_bytes); });
    // Each run starts from the old bytes again; otherwise later runs would save over identical
    // content.
    const double renamed = best_seconds([&] { put(file, old_bytes); }, [&] { save(file, new_bytes); });
    const double with_attributes = best_seconds(
        [&] {
            put(file, old_bytes);
            const std::string tags = "work,urgent";
            ::setxattr(file.c_str(), "user.xdg.tags", tags.data(), tags.size(), 0);
        },
        [&] { save(file, new_bytes); });
    const double in_place = best_seconds(
        [&] {
            // The link from the previous run must go first, since create_hard_link throws when the
            // new name exists.
            fs::remove(folder / "other.txt");
            put(file, old_bytes);
            fs::create_hard_link(file, folder / "other.txt");
        },
        [&] { save(file, new_bytes); });

    std::printf("save of %zu MB in %s, best of 5\n", size >> 20, folder.c_str());
    std::printf("%-44s %8.3f s  %5.2fx\n", "write and flush a new file (baseline)", baseline, 1.0);
    // Ratios are to the baseline: 0.30 s against 0.20 s prints 1.50x.
    std::printf("%-44s %8.3f s  %5.2fx\n", "rename path", renamed, renamed / baseline);
    std::printf("%-44s %8.3f s  %5.2fx\n", "rename path, file with a user attribute", with_attributes,
                with_attributes / baseline);
    std::printf("%-44s %8.3f s  %5.2fx\n", "in-place path (second hard link), with backup", in_place,
                in_place / baseline);
    fs::remove_all(folder);
    return 0;
}
