#pragma once

#include "files/file_descriptor.h"

#include <string>

namespace porlak {

// A new file in a folder that takes the place of a file there once it is complete,
// or gets a name of its own then. Open for reading and writing.
// Where the file system allows, it has no name until then, so a crash while it is
// written leaves nothing behind; otherwise it has a hidden name that is removed unless
// the file took its place. Names are made relative to the open folder, so a hidden
// name longer than the target's still works in a folder near the path limit.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile();

    // In the open folder; an O_PATH descriptor will do, so a folder the user may write
    // but not list still takes the file. 0 on success, else the errno of the failure.
    int create(int folder);
    int fd() const { return fd_.get(); }
    int folder() const { return folder_.get(); }
    // Renames the file over the folder's entry name and closes it. 0 on success, else
    // the errno.
    int replace(const std::string& name);
    // Gives the file a name of its own in the folder, never replacing an entry there
    // (EEXIST when the name is taken), and keeps it there. The file stays open. 0 on
    // success, else the errno.
    int keep(const std::string& name);

private:
    FileDescriptor folder_;
    FileDescriptor fd_;
    std::string name_;  // in the folder; empty while the file has no name
};

}  // namespace porlak
