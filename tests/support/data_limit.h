// Runs a piece of a test in a child process whose data may grow only so far past what it holds
// when it starts (ulimit -d of the start-up VmData plus so many kB, as a user sets it), so that
// running out of memory ends at most the child. Under the sanitizers VmData counts their shadow
// memory too, which the limit is set over.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

// The child's exit status: exited with 0 when body gave true, 1 when false; a signal (an
// abort on std::bad_alloc) shows as WIFSIGNALED.
inline int UnderDataLimit(long long extraKB, const std::function<bool()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ifstream status("/proc/self/status");
        std::string key;
        long long vmData = 0;
        while (status >> key && key != "VmData:")
            status.ignore(4096, '\n');
        status >> vmData;
        const rlim_t bytes = static_cast<rlim_t>(vmData + extraKB) * 1024;
        const rlimit limit{bytes, bytes};
        if (vmData == 0 || ::setrlimit(RLIMIT_DATA, &limit) != 0)
            ::_exit(2);
        const bool ok = body();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// True when the child exited normally with 0.
inline bool PassedUnderDataLimit(long long extraKB, const std::function<bool()>& body)
{
    const int status = UnderDataLimit(extraKB, body);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
