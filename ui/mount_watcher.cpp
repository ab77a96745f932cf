#include "mount_watcher.h"

#include <QSocketNotifier>

namespace porlak {

MountWatcher::MountWatcher(UserAccount user, QObject* parent, std::filesystem::path table)
    : QObject(parent), user_(std::move(user)), table_(std::move(table))
{
    if (table_.descriptor() < 0)
        return;
    // The kernel flags a change as an exceptional condition (POLLPRI), which is what an
    // exception notifier waits for.
    notifier_ = new QSocketNotifier(table_.descriptor(), QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatcher::tableChanged);
}

std::vector<Drive> MountWatcher::drives() const
{
    const auto text = table_.read();
    return user_drives(text.ok() ? std::string_view(text.value()) : std::string_view(), user_);
}

void MountWatcher::tableChanged()
{
    if (const auto text = table_.read(); text.ok())
        emit drivesChanged(user_drives(text.value(), user_));
}

}  // namespace porlak
