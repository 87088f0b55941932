/*
 * Checks how mount table text becomes a list of volumes. Most cases build lines with a helper,
 * parse them and compare mount points, kinds and order, so no real mounts are needed. The last
 * case asks the system source instead and checks just that the root comes first.
 */
#include <gtest/gtest.h>

#include "controls/volumes.h"

namespace {

std::string Line(const std::string& point, const std::string& type, const std::string& source = "/dev/sda1")
{
    // The point goes in unescaped, so a blank or tab must already be written as octal, such as
    // \040; a raw space would shift the fields after it.
    return "36 25 8:1 / " + point + " rw,relatime shared:1 - " + type + " " + source + " rw\n";
}

TEST(VolumesTest, MountInfoTable)
{
    const std::string text = Line("/home", "ext4") + Line("/", "ext4") + Line("/proc", "proc") +
                             Line("/sys/fs/cgroup", "cgroup2") + Line("/dev/shm", "tmpfs") +
                             Line("/run", "tmpfs") + Line("/run/user/1000", "tmpfs") +
                             Line("/run/media/ann/USB\\040Stick", "vfat") + Line("/media/cd", "iso9660") +
                             Line("/mnt/ram", "tmpfs") + Line("/tmp", "tmpfs") + Line("/srv/share", "nfs4") +
                             Line("/mnt/box", "fuse.sshfs") + Line("/boot/efi", "vfat") +
                             Line("/var/lib/docker/x", "ext4") + Line("/snap/core/1", "squashfs") +
                             Line("/data", "btrfs") + Line("/data", "btrfs") + Line("/media/dvd", "udf") +
                             Line("/mnt/usb", "exfat") + Line("/run/user/1000/gvfs", "fuse.gvfsd-fuse") +
                             Line("/srv/tab\\011name", "xfs") + "garbage line\n" + "1 2 3\n";
    // Vector equality also checks order: the shuffled input must come out sorted by mount point,
    // with the doubled /data once and the two malformed lines dropped. Of the tmpfs mounts, just
    // /mnt/ram stays.
    const std::vector<Volume> expected = {
        {"/", kVolumeFixed, ""},
        {"/data", kVolumeFixed, ""},
        {"/home", kVolumeFixed, ""},
        {"/media/cd", kVolumeOptical, ""},
        {"/media/dvd", kVolumeOptical, ""},
        {"/mnt/box", kVolumeNetwork, ""},
        {"/mnt/ram", kVolumeRam, ""},
        {"/mnt/usb", kVolumeRemovable, ""},
        {"/run/media/ann/USB Stick", kVolumeRemovable, ""},
        {"/srv/share", kVolumeNetwork, ""},
        {"/srv/tab\tname", kVolumeFixed, ""},
    };
    EXPECT_EQ(Volumes_FromMountInfo(text), expected);
}

TEST(VolumesTest, RootIsAlwaysFirst)
{
    // A container's root is an overlay: it is still the one root.
    const std::vector<Volume> v = Volumes_FromMountInfo(Line("/", "overlay", "overlay") + Line("/work", "ext4"));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].mountPoint, "/");
    EXPECT_EQ(v[1].mountPoint, "/work");
    // An empty table still yields one entry.
    EXPECT_EQ(Volumes_FromMountInfo("").size(), 1u);
}

TEST(VolumesTest, SystemSourceListsTheRoot)
{
    SystemVolumeSource source;
    const std::vector<Volume> v = source.List();
    // Stops the test here, since v[0] on an empty vector is undefined.
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].mountPoint, "/");
}

} // namespace
