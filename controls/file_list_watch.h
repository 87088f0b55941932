// Tells cheaply whether a listed folder may have changed, so that the file list's
// refresh lists a large unchanged folder no more: a change notification on the
// folder, and its stat stamp for file systems that send none.
#pragma once

#include <string>

#include <sys/stat.h>

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The folder is about to be listed: changes from now on count.
    void Arm(const std::string& path);
    // Watches nothing: Moved stays true.
    void Disarm();
    // Whether the folder may have changed since Arm: a notification came, its stamp
    // moved, or it was armed too soon after a change for its stamp to tell.
    bool Moved();

private:
    void Close();

    std::string path_;
    bool armed_ = false;
    bool racy_ = false;
    int fd_ = -1;
    struct stat stamp_ {};
};
