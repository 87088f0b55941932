// A PKG archive: its tree walked, every entry read and the root listed.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/pkg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ::memfd_create("pkg", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    int32_t h = PKG_Open("/proc/self/fd/" + std::to_string(fd), true);
    const PKG_ItemList tree = PKG_ReadTree(h);
    for (const PKG_Item& item : tree.Items) {
        ByteBuf content;
        PKG_ReadData(h, content, item);
    }
    PKG_ListFolder(tree, "");
    PKG_Close(h);
    ::close(fd);
    return 0;
}
