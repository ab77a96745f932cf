/*
 * Works out from the drive lists before and after a change which folders are left to show: it
 * finds the mount point that held the folder, then climbs from there to the root.
 */
#include "gone_drive.h"

#include <string>
#include <unordered_set>

namespace porlak {

std::vector<std::filesystem::path> folders_above_gone_drive(const std::vector<Drive>& before,
                                                            const std::vector<Drive>& after,
                                                            const std::filesystem::path& folder)
{
    std::unordered_set<std::string> kept;
    for (const Drive& drive : after)
        kept.insert(drive.folder.native());
    std::vector<std::filesystem::path> points;
    for (const Drive& drive : before)
        points.push_back(drive.folder);
    // An index past the end of points counts as no drive, so such a path isn't gone.
    const auto gone = [&](const std::filesystem::path& inside) {
        const std::size_t drive = mount_holding(points, inside);
        return drive < points.size() && !kept.contains(points[drive].native());
    };

    std::vector<std::filesystem::path> above;
    if (!gone(folder))
        return above;
    std::filesystem::path up = points[mount_holding(points, folder)];
    // The root has no relative path and ends the climb: from /media/stick this tries /media, then
    // /.
    while (up.has_relative_path()) {
        up = up.parent_path();
        if (!gone(up))
            above.push_back(up);
    }
    return above;
}

}  // namespace porlak
