// The mounted volumes that the file list shows as its drives: read from
// /proc/self/mountinfo, with the pseudo and system file systems left out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The file list's drive kinds (and their picture indexes 2 to 6 less 2).
enum VolumeType : int32_t {
    kVolumeRemovable = 2,
    kVolumeFixed = 3,
    kVolumeNetwork = 4,
    kVolumeOptical = 5,
    kVolumeRam = 6,
};

struct Volume {
    std::string mountPoint;  // decoded, absolute
    int32_t type = kVolumeFixed;
    std::string label;       // empty: none
    bool operator==(const Volume&) const = default;
};

// The volumes of a mountinfo text: "/" first (always, as the one root), then the
// other mount points in byte order, each once. Labels are left empty.
std::vector<Volume> Volumes_FromMountInfo(std::string_view text);

// Where the drive list comes from; tests give their own.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    virtual std::vector<Volume> List() = 0;
};

// The running system's volumes. Labels are asked for once per mount point and kept:
// asking stats the volume, which can block on a dead network mount.
class SystemVolumeSource : public VolumeSource {
public:
    std::vector<Volume> List() override;

private:
    std::map<std::string, std::string> labels_;
};

// The one system source the file lists share.
SystemVolumeSource& SystemVolumes();
