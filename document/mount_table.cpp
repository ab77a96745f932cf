/*
 * Turns the text of the kernel's mount table into the short list of folders a user would browse as
 * drives, and finds which of them holds a given folder. The text is cut into lines and fields,
 * entries are judged by place, type and source, and the points that pass are sorted, freed of
 * duplicates and put after the root. Parsing and choosing work on the text they are handed;
 * read_user_mount_points alone asks the live system. The lookup compares paths part by part
 * without touching the disk. No state is kept between calls.
 */
#include "mount_table.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace porlak {

namespace {

// Looked up before the source is judged: a squashfs image mounted from /dev/loop0 would otherwise
// pass the last test of is_user_mount.
constexpr std::array kPseudoTypes = {
    std::string_view("autofs"),   std::string_view("binfmt_misc"), std::string_view("bpf"),
    std::string_view("cgroup"),   std::string_view("cgroup2"),     std::string_view("configfs"),
    std::string_view("debugfs"),  std::string_view("devpts"),      std::string_view("devtmpfs"),
    std::string_view("efivarfs"), std::string_view("fusectl"),     std::string_view("hugetlbfs"),
    std::string_view("mqueue"),   std::string_view("nsfs"),        std::string_view("proc"),
    std::string_view("pstore"),   std::string_view("ramfs"),       std::string_view("rpc_pipefs"),
    std::string_view("securityfs"), std::string_view("selinuxfs"), std::string_view("squashfs"),
    std::string_view("sysfs"),    std::string_view("tmpfs"),       std::string_view("tracefs"),
};

// These have to be known by type, since their source is a server or share name rather than a path
// under /dev/.
constexpr std::array kNetworkTypes = {
    std::string_view("9p"),   std::string_view("afs"),       std::string_view("ceph"),
    std::string_view("cifs"), std::string_view("glusterfs"), std::string_view("nfs"),
    std::string_view("nfs4"), std::string_view("smb3"),      std::string_view("smbfs"),
    std::string_view("sshfs"), std::string_view("virtiofs"),
};

// System areas whose mounts are the system's business, not files a user reads.
constexpr std::array kSystemAreas = {
    std::string_view("/proc"), std::string_view("/sys"), std::string_view("/dev"),
    std::string_view("/run"),
};

// A template because an array's length is part of its type, and the lists differ in length.
template <class List>
bool contains(const List& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// One pass, so a decoded backslash never starts a new escape: \134040 becomes the text \040, not a
// space.
std::string unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound keeps all three digits inside the field; a backslash without them is copied as
        // it is. For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) &&
            is_octal(field[i + 2]) && is_octal(field[i + 3])) {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// The fields are views into the line, so its text must outlive them. A run of spaces parts two
// fields just as one space does.
std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// The slash test keeps /devices from counting as under /dev.
bool under(std::string_view path, std::string_view area)
{
    return path == area ||
           (path.size() > area.size() && path.substr(0, area.size()) == area &&
            path[area.size()] == '/');
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text)
{
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        // id parent major:minor root mount-point options [optional...] - type source super
        const auto fields = split_fields(line);
        // Also makes begin() + 6 below a valid position.
        if (fields.size() < 7)
            continue;
        // The optional fields vary in number, so type and source are found from the dash. The
        // search starts after the six fixed fields.
        const auto dash = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
        if (dash == fields.end() || std::distance(dash, fields.end()) < 3)
            continue;
        // For "36 35 98:0 / /mnt/my\040disk rw shared:1 - ext4 /dev/sdb1 rw" the dash is field 7,
        // which gives /mnt/my disk, ext4 and /dev/sdb1.
        entries.push_back(
            MountEntry{unescape(fields[4]), std::string(dash[1]), unescape(dash[2])});
    }
    return entries;
}

// The order of the tests decides: the root passes whatever its type, and a system area rules a
// mount out before its type or source can let it in.
bool is_user_mount(const MountEntry& entry)
{
    const std::string& point = entry.mount_point.native();
    if (point == "/")
        return true;
    if (point.empty() || point[0] != '/')
        return false;
    for (const auto area : kSystemAreas)
        if (under(point, area))
            return false;
    if (contains(kPseudoTypes, entry.type))
        return false;
    if (contains(kNetworkTypes, entry.type) || entry.type.rfind("fuse.", 0) == 0)
        return true;
    // A fuseblk mount has no "fuse." prefix and is judged here by its device.
    return entry.source.rfind("/dev/", 0) == 0;
}

std::vector<std::filesystem::path> user_mount_points(std::string_view mountinfo)
{
    std::vector<std::filesystem::path> points;
    for (const MountEntry& entry : parse_mountinfo(mountinfo))
        if (is_user_mount(entry) && entry.mount_point != "/")
            points.push_back(entry.mount_point);
    // Mounts stacked on one point give it several times; sorting brings them together, as unique
    // needs.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // The root was held back above, so it stands first and once, even for an empty text.
    points.insert(points.begin(), "/");
    return points;
}

std::vector<std::filesystem::path> read_user_mount_points()
{
    std::ifstream file("/proc/self/mountinfo", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // If the table can't be opened the text is empty, and the root alone comes back.
    auto points = user_mount_points(text.str());
    // A file bind-mounted over another (containers do this with /etc/hosts) is no drive.
    std::erase_if(points, [](const std::filesystem::path& point) {
        struct stat info;
        // The root is spared the check, so the list never ends up empty.
        return point != "/" && (stat(point.c_str(), &info) != 0 || !S_ISDIR(info.st_mode));
    });
    return points;
}

// With drives /, /mnt and /mnt/usb, the folder /mnt/usb/a matches at depths 1, 2 and 3 and gives
// index 2, while /mnt/usb2 gives index 1, since whole parts are compared.
std::size_t mount_holding(const std::vector<std::filesystem::path>& drives,
                          const std::filesystem::path& folder)
{
    std::size_t best = drives.size();
    std::size_t best_depth = 0;
    const auto normal_folder = folder.lexically_normal();
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const auto drive = drives[i].lexically_normal();
        auto f = normal_folder.begin();
        bool leading = true;
        std::size_t depth = 0;
        for (const auto& part : drive) {
            if (part.empty())
                continue;  // the trailing "" of "/mnt/"
            if (f == normal_folder.end() || *f != part) {
                leading = false;
                break;
            }
            ++f;
            ++depth;
        }
        // Strictly deeper, so of two equal drives the earlier one stays.
        if (leading && (best == drives.size() || depth > best_depth)) {
            best = i;
            best_depth = depth;
        }
    }
    return best;
}

}  // namespace porlak
