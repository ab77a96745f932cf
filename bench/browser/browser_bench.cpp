// The browser on a huge folder: how long the window is busy when the folder list moves
// into a folder of many files, and what each step of that costs.
//
//   browser_bench [files]     default 100000; needs QT_QPA_PLATFORM (offscreen is fine)
//
// Baseline measured in the same run: a bare readdir loop over the same folder, names
// only. Each figure is the median of five rounds.
#include "browse/folder_listing.h"
#include "directory_list_box.h"
#include "file_list_box.h"
#include "porlak_application.h"
#include "readmainF.h"

#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Times step alone, five times over. The before callback runs ahead of each round outside the
// clock, so a round can be reset to its starting state, such as stepping back to the small folder,
// without that cost entering the figure.
double median_seconds(const std::function<void()>& before, const std::function<void()>& step)
{
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        before();
        const auto start = Clock::now();
        step();
        rounds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(rounds.begin(), rounds.end());
    // With five rounds sorted, index 5 / 2 = 2 is the third fastest, so up to two disturbed rounds
    // leave the result where it was.
    return rounds[rounds.size() / 2];
}

std::size_t readdir_names(const fs::path& folder)
{
    DIR* dir = opendir(folder.c_str());
    std::size_t names = 0;
    // A name that begins with a dot is read but not counted, and looking at that first byte
    // touches each entry.
    while (const dirent* entry = readdir(dir))
        names += entry->d_name[0] != '.';
    closedir(dir);
    return names;
}

// Nine in ten match the file list's mask; names of varied length and case.
void make_files(const fs::path& folder, int count)
{
    fs::create_directory(folder);
    for (int i = 0; i < count; ++i) {
        char name[64];
        // The zero-padded number makes each name unique. The .dat test comes first, so 70 gets
        // .dat although it also divides by 7. Traced: 0 gives "Report 000000.dat", 1 gives
        // "entry-000001.txt", 7 gives "entry-000007.TXT".
        std::snprintf(name, sizeof name, "%s%06d%s", i % 3 ? "entry-" : "Report ", i,
                      i % 10 == 0  ? ".dat"
                      : i % 7 == 0 ? ".TXT"
                                   : ".txt");
        // O_EXCL makes a name that already exists an error, and closing each descriptor at once
        // keeps the count of files independent of the limit on open ones.
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::close(fd) != 0) {
            std::perror(name);
            std::exit(1);
        }
    }
}

void make_folders(const fs::path& folder, int count)
{
    fs::create_directory(folder);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%06d", i % 3 ? "folder-" : "Album ", i);
        if (::mkdir((folder / name).c_str(), 0755) != 0) {
            std::perror(name);
            std::exit(1);
        }
    }
}

// sendEvent returns only after the widget has handled the press, so a clock around this call
// covers the work the key sets off.
void key(QWidget* widget, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object is built, because Qt picks its platform plugin
    // while constructing it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int count = argc >= 2 ? std::atoi(argv[1]) : 100000;
    porlak::PorlakApplication application(argc, argv);

    char folder_template[] = "/tmp/browser_bench_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, which is why the template is a
    // writable array and not a literal.
    const fs::path root = mkdtemp(folder_template);
    const fs::path big = root / "big", small = root / "small", many = root / "many";
    std::fprintf(stderr, "making %d files and %d folders in %s\n", count, count, root.c_str());
    make_files(big, count);
    make_folders(many, count);
    fs::create_directory(small);

    fs::current_path(small);
    porlak::Treadmain window;
    if (!window.startBrowsing().ok())
        return 1;
    window.show();
    // Handles the events that showing the window queued, so that they don't fall into the first
    // timed round.
    QCoreApplication::processEvents();
    auto* folders = window.DirectoryListBox;
    auto* files = window.FileListBox;
    // A folder that can't be read would time nothing worth reporting.
    auto open_folder = [&](const fs::path& folder) {
        if (const porlak::Status entered = folders->setDirectory(folder); !entered.ok()) {
            std::fprintf(stderr, "%s: %s\n", folder.c_str(), entered.failure().reason.c_str());
            std::exit(1);
        }
    };
    auto to_small = [&] { open_folder(small); };
    auto to_big = [&] { open_folder(big); };

    const double baseline = median_seconds([] {}, [&] { readdir_names(big); });
    const double listing = median_seconds([] {}, [&] { (void)porlak::list_folder(big).ok(); });
    // Read once outside the clock, so the next figure holds only the file list's own work of
    // taking in the entries and not the reading and sorting.
    const auto listed = porlak::list_folder(big).value().files;
    const double fill = median_seconds(to_small, [&] { files->setDirectory(big, listed); });
    const double enter = median_seconds(to_small, to_big);
    // grab() paints every widget of the window, whether or not a screen shows it.
    const double paint = median_seconds(to_big, [&] { window.grab(); });
    // Each round leaves the folder and enters it again, then presses Down once. Only the End press
    // is timed.
    const double to_end = median_seconds(
        [&] {
            to_small();
            to_big();
            files->setFocus();
            key(files, Qt::Key_Down);
        },
        [&] { key(files, Qt::Key_End); });
    // Checks the state left by the last End round: the last row is selected and the document holds
    // that row's file. This and the count below have to be read before the next measure leaves the
    // folder and empties the list.
    const bool picked_last =
        files->selectedRow() == files->count() - 1 && window.document().current_file() == files->FileName();
    const int shown = files->count();
    const double leave = median_seconds(to_big, to_small);
    const double enter_many = median_seconds(to_small, [&] { open_folder(many); });
    const double leave_many = median_seconds([&] { open_folder(many); }, to_small);
    fs::current_path(root);
    fs::remove_all(root);

    std::printf("folder of %d files, %d in the file list; End %s the last entry\n", count, shown,
                picked_last ? "loaded" : "did NOT load");
    std::printf("%-50s %10s %8s\n", "step", "seconds", "ratio");
    const auto row = [&](const char* step, double seconds) {
        // The ratio is to the bare readdir loop, so a step of 0.5 s against a baseline of 0.05 s
        // prints 10.0.
        std::printf("%-50s %10.4f %8.1f\n", step, seconds, seconds / baseline);
    };
    row("baseline: readdir, names only", baseline);
    row("list_folder (readdir, entry types, sort)", listing);
    row("file list filled from a read listing", fill);
    row("folder list enters the folder (all of it)", enter);
    row("window repainted with the folder shown", paint);
    row("End key: last entry picked and loaded", to_end);
    row("folder list leaves it (list emptied)", leave);
    row("folder list enters a folder of as many folders", enter_many);
    row("folder list leaves that one", leave_many);
    return 0;
}
