#include "browse/mount_table.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

namespace porlak {

namespace {

// File systems reached over a network, including FUSE clients of network storage.
constexpr std::array kNetworkTypes = {
    std::string_view("9p"),          std::string_view("afs"),       std::string_view("ceph"),
    std::string_view("cifs"),        std::string_view("davfs"),     std::string_view("glusterfs"),
    std::string_view("lustre"),      std::string_view("nfs"),       std::string_view("nfs4"),
    std::string_view("smb3"),        std::string_view("smbfs"),     std::string_view("virtiofs"),
    std::string_view("fuse.rclone"), std::string_view("fuse.s3fs"), std::string_view("fuse.sshfs"),
};

// File systems of storage pools, whose source names a dataset or subvolume rather
// than a device.
constexpr std::array kPoolTypes = {
    std::string_view("bcachefs"),
    std::string_view("btrfs"),
    std::string_view("zfs"),
};

constexpr std::array kOpticalTypes = {std::string_view("iso9660"), std::string_view("udf")};

// Folders whose mounts, and the mounts below them, are the system's business.
constexpr std::array kSystemTrees = {
    std::string_view("/bin"),    std::string_view("/boot"), std::string_view("/dev"),   std::string_view("/efi"),
    std::string_view("/etc"),    std::string_view("/lib"),  std::string_view("/lib32"), std::string_view("/lib64"),
    std::string_view("/libx32"), std::string_view("/nix"),  std::string_view("/proc"),  std::string_view("/run"),
    std::string_view("/sbin"),   std::string_view("/snap"), std::string_view("/sys"),   std::string_view("/usr"),
    std::string_view("/var"),
};

// Folders that are often file systems of their own but are no place to browse to;
// what is mounted below them is.
constexpr std::array kSystemFolders = {
    std::string_view("/home"), std::string_view("/opt"), std::string_view("/root"),
    std::string_view("/srv"),  std::string_view("/tmp"),
};

template <class List>
bool contains(const List& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_octal(char c)
{
    return c >= '0' && c <= '7';
}

std::string unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
            is_octal(field[i + 3])) {
            out.push_back(
                static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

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

bool under(std::string_view path, std::string_view area)
{
    return path == area ||
           (path.size() > area.size() && path.substr(0, area.size()) == area && path[area.size()] == '/');
}

// Below a user's folder in /run/media, such as /run/media/alice/STICK.
bool in_some_users_media(std::string_view path)
{
    constexpr std::string_view media = "/run/media/";
    if (path.substr(0, media.size()) != media)
        return false;
    const std::size_t slash = path.find('/', media.size());
    return slash != std::string_view::npos && slash > media.size() && slash + 1 < path.size();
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
        if (fields.size() < 7)
            continue;
        const auto dash = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
        if (dash == fields.end() || std::distance(dash, fields.end()) < 3)
            continue;
        entries.push_back(MountEntry{unescape(fields[4]), std::string(dash[1]), unescape(dash[2])});
    }
    return entries;
}

UserAccount current_user()
{
    UserAccount user{::geteuid(), {}, {}};
    std::vector<char> buffer(1024);
    struct passwd entry;
    struct passwd* found = nullptr;
    int error;
    while ((error = ::getpwuid_r(user.uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found) {
        user.name = found->pw_name;
        user.home = found->pw_dir;
    }
    return user;
}

std::optional<DriveKind> user_mount_kind(const MountEntry& entry, const UserAccount& user)
{
    const std::string& point = entry.mount_point.native();
    if (point.empty() || point[0] != '/' || point == "/")
        return std::nullopt;
    // Whoever hides a mount on a hidden path (/.snapshots, ~/.cache/...) means it.
    if (point.find("/.") != std::string::npos)
        return std::nullopt;
    if (contains(kSystemFolders, point))
        return std::nullopt;
    // Desktops mount removable media for each user in /run/media/<user>; an
    // administrator sees every user's.
    const bool users_media = user.uid == 0 ? in_some_users_media(point)
                                           : !user.name.empty() && under(point, "/run/media/" + user.name) &&
                                                 point != "/run/media/" + user.name;
    if (!users_media)
        for (const auto tree : kSystemTrees)
            if (under(point, tree))
                return std::nullopt;

    if (contains(kNetworkTypes, entry.type))
        return DriveKind::network;
    const bool on_device = entry.source.rfind("/dev/", 0) == 0;
    if (!on_device && !contains(kPoolTypes, entry.type) && entry.type.rfind("fuse.", 0) != 0)
        return std::nullopt;
    if (contains(kOpticalTypes, entry.type))
        return DriveKind::optical;
    if (users_media || under(point, "/media"))
        return DriveKind::removable;
    return DriveKind::fixed;
}

namespace {

// Two mounts with the same last part (/media/alice/STICK, /mnt/STICK) would look the
// same in the box: each of them gets its parent folder after the name. The home folder
// and the root keep theirs.
void tell_apart(std::vector<Drive>& drives)
{
    std::vector<bool> alike(drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i)
        for (std::size_t j = i + 1; j < drives.size(); ++j)
            if (drives[i].name == drives[j].name)
                alike[i] = alike[j] = true;
    for (std::size_t i = 0; i < drives.size(); ++i)
        if (alike[i] && drives[i].kind != DriveKind::home && drives[i].kind != DriveKind::root)
            drives[i].name += " (" + drives[i].folder.parent_path().native() + ")";
}

}  // namespace

std::vector<Drive> user_drives(std::string_view mountinfo, const UserAccount& user)
{
    std::vector<MountEntry> entries = parse_mountinfo(mountinfo);
    // The last mount on a point is the one on top, which is what the folder shows.
    std::stable_sort(entries.begin(), entries.end(), [](const MountEntry& a, const MountEntry& b) {
        return a.mount_point.native() < b.mount_point.native();
    });
    std::vector<Drive> drives;
    std::filesystem::path home = user.home.lexically_normal();
    if (!home.has_filename() && home.has_relative_path())
        home = home.parent_path();  // "/home/alice/" as some user databases spell it
    const bool has_home = home.is_absolute() && home != "/";
    if (has_home)
        drives.push_back(Drive{home, "Home", DriveKind::home});
    drives.push_back(Drive{"/", "File System", DriveKind::root});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MountEntry& entry = entries[i];
        // The kernel spells mount points absolute and normal, so their texts compare.
        if (i + 1 < entries.size() && entries[i + 1].mount_point.native() == entry.mount_point.native())
            continue;
        if (has_home && entry.mount_point.native() == home.native())
            continue;
        if (const auto kind = user_mount_kind(entry, user))
            drives.push_back(Drive{entry.mount_point, entry.mount_point.filename().native(), *kind});
    }
    tell_apart(drives);
    return drives;
}

MountTable::MountTable(std::filesystem::path path)
    : path_(std::move(path)), fd_(::open(path_.c_str(), O_RDONLY | O_CLOEXEC))
{
}

Result<std::string> MountTable::read() const
{
    if (!fd_.valid())
        return system_failure(path_, EBADF);
    // The kernel makes the text afresh at each read from the start.
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0)
        return system_failure(path_, errno);
    std::string text;
    char chunk[16384];
    while (true) {
        const ssize_t got = ::read(fd_.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return system_failure(path_, errno);
        if (got == 0)
            return text;
        text.append(chunk, std::size_t(got));
    }
}

std::size_t mount_holding(const std::vector<std::filesystem::path>& drives, const std::filesystem::path& folder)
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
        if (leading && (best == drives.size() || depth > best_depth)) {
            best = i;
            best_depth = depth;
        }
    }
    return best;
}

}  // namespace porlak
