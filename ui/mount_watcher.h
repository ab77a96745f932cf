#pragma once

#include "browse/mount_table.h"

#include <QObject>

#include <filesystem>
#include <vector>

class QSocketNotifier;

namespace porlak {

// Keeps the drives to offer up to date with the kernel's mount table: each mount or
// unmount wakes the event loop through the table's descriptor, and the table is read
// again then, never before or in between. Reading the table touches no mount.
class MountWatcher : public QObject {
    Q_OBJECT

public:
    MountWatcher(UserAccount user, QObject* parent, std::filesystem::path table = "/proc/self/mountinfo");

    // The drives as the table lists them now; the home folder and the root alone when
    // it can't be read.
    std::vector<Drive> drives() const;

signals:
    // After each change of the table that could be read.
    void drivesChanged(const std::vector<Drive>& drives);

private:
    void tableChanged();

    UserAccount user_;
    MountTable table_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace porlak
