/*
 * Turns the kernel's mount table into the short list of volumes a user can pick from. Each line is
 * split into fields first and decoded afterwards, so an escaped space stays inside its field.
 * TypeOf then weighs mount point and file system type, and its 0 drops the mount.
 * SystemVolumeSource::List reads the table afresh on every call and adds labels from a cache that
 * lives as long as the source.
 */
#include "controls/volumes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <QStorageInfo>

namespace {

// mountinfo writes space, tab, line feed and backslash as \ooo.
std::string Unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // The first digit stops at 3 so that the value fits one byte. "\040" gives 0 * 64 + 4
            // * 8 + 0 = 32, a space. A backslash without three such digits after it is copied as
            // it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Runs of blanks count as one separator, so no field is ever empty. The views point into the
// caller's text and must not outlive it.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The mount point is the folder itself or lies inside it.
bool Under(const std::string& path, std::string_view folder)
{
    // The slash test keeps /mediaset out of /media, while /media and /media/usb are in. The folder
    // must be given without a trailing slash.
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool PseudoType(const std::string& type)
{
    static const char* const kPseudo[] = {
        "proc",    "sysfs",      "devtmpfs",    "devpts",      "securityfs", "pstore",  "efivarfs",
        "bpf",     "tracefs",    "debugfs",     "configfs",    "fusectl",    "mqueue",  "hugetlbfs",
        "autofs",  "binfmt_misc", "rpc_pipefs", "nsfs",        "overlay",    "squashfs", "portals",
        "fuse.gvfsd-fuse", "fuse.gvfs-fuse-daemon"};
    // The prefix takes in cgroup2 as well.
    if (type.rfind("cgroup", 0) == 0)
        return true;
    return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

bool SystemPlace(const std::string& mountPoint)
{
    // Has to come before the loop, where /run would catch these mounts too.
    if (Under(mountPoint, "/run/media"))
        return false;
    for (const char* folder : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/var/lib"})
        if (Under(mountPoint, folder))
            return true;
    return false;
}

bool MediaPlace(const std::string& mountPoint)
{
    return Under(mountPoint, "/media") || Under(mountPoint, "/run/media") || Under(mountPoint, "/mnt");
}

// The drive type of a mount, or 0 to leave it out.
int32_t TypeOf(const std::string& mountPoint, const std::string& fsType)
{
    // Asked before the type tests, since a root on overlay or squashfs would otherwise be left
    // out.
    if (mountPoint == "/")
        return kVolumeFixed;
    if (PseudoType(fsType) || SystemPlace(mountPoint))
        return 0;
    static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "davfs"};
    if (std::find(std::begin(kNetwork), std::end(kNetwork), fsType) != std::end(kNetwork))
        return kVolumeNetwork;
    if (fsType == "iso9660" || fsType == "udf")
        return kVolumeOptical;
    const bool media = MediaPlace(mountPoint);
    // Memory file systems count only where a user would mount them; elsewhere they are working
    // storage.
    if (fsType == "tmpfs" || fsType == "ramfs")
        return media ? kVolumeRam : 0;
    return media ? kVolumeRemovable : kVolumeFixed;
}

} // namespace

std::vector<Volume> Volumes_FromMountInfo(std::string_view text)
{
    std::map<std::string, int32_t> found;  // byte order; a point mounted again keeps its first entry
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::vector<std::string_view> f = Fields(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        if (f.size() < 7)
            continue;
        // Six fixed fields come first, then any number of optional ones up to the lone "-". In "36
        // 35 98:0 / /mnt/usb rw - ext4 /dev/sdb1 rw" the dash is field 6 and the type field 7; one
        // optional field moves both up by one.
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 1 >= f.size())
            continue;
        const std::string mountPoint = Unescape(f[4]);
        if (mountPoint.empty() || mountPoint[0] != '/')
            continue;
        const int32_t type = TypeOf(mountPoint, Unescape(f[dash + 1]));
        if (type != 0 && mountPoint != "/")
            found.emplace(mountPoint, type);
    }
    std::vector<Volume> out;
    out.reserve(found.size() + 1);
    out.push_back({"/", kVolumeFixed, {}});
    for (const auto& [point, type] : found)
        out.push_back({point, type, {}});
    return out;
}

std::vector<Volume> SystemVolumeSource::List()
{
    // If the file can't be opened the text stays empty, and the list is "/" alone.
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Volume> volumes = Volumes_FromMountInfo(text.str());
    for (Volume& v : volumes) {
        auto it = labels_.find(v.mountPoint);
        if (it == labels_.end()) {
            const QStorageInfo info(QString::fromStdString(v.mountPoint));
            it = labels_.emplace(v.mountPoint, info.isValid() ? info.name().toStdString() : std::string()).first;
        }
        v.label = it->second;
    }
    return volumes;
}

SystemVolumeSource& SystemVolumes()
{
    static SystemVolumeSource source;
    return source;
}
