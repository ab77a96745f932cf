#pragma once

#include "files/file_descriptor.h"
#include "recovery/kept_text_journal.h"

#include <filesystem>
#include <vector>

namespace porlak {

// Where recovery copies are kept: "unsaved" in the user's cache folder, made 0700 where it
// is missing; empty when there is none.
std::filesystem::path unsaved_folder();

// A recovery copy left by a run of porlak that has ended. While it is held, no other run
// takes it: the lock a running porlak holds on its own copy's files tells its copies apart
// from those left behind.
struct LeftCopy {
    std::filesystem::path journal, base;
    FileDescriptor lock;
};

// The copies in the folder that no running porlak holds, oldest first. A base left without
// its journal (the run ended while its copy began) is removed.
std::vector<LeftCopy> left_copies(const std::filesystem::path& folder);
// Removes the copy's files.
void remove_left_copy(LeftCopy& copy);

// The file a kept text belongs to, now against when its text was loaded or last saved.
enum class FileSince { Same, Changed, Gone };
FileSince file_since(const JournalHeader& header);

}  // namespace porlak
