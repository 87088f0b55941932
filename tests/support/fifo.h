// A named pipe that nobody writes to, and a check that a reader handed one comes back at
// once instead of waiting for a writer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

// True when fn returned within a few seconds. Otherwise the pipe is opened and closed from
// the writing side until the stuck reader sees its end, so the failing test still ends.
template <class F>
bool ReturnsAtOnce(const std::string& fifo, F fn)
{
    std::future<void> done = std::async(std::launch::async, [&] { fn(); });
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
        return true;
    do {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    return false;
}
