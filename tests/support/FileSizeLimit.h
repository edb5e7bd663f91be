#pragma once

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Files of this process may grow to `bytes` while it lives: a write past that fails with EFBIG
// (its signal ignored), as on a disk filling up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previous(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved {};
    void (*previous)(int);
};

// Runs `work` in a child process whose files may grow to `bytes`, where a write past that ends
// the process by the limit's signal, as a process killed half way through a write; returns the
// child's number and how it ended (waitpid's status), or -1 when no child could be started.
inline pid_t runKilledAtFileSize(rlim_t bytes, const std::function<void()>& work, int& how) {
    const pid_t child = ::fork();
    if (child == 0) {
        const struct rlimit small { bytes, bytes };
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        work();
        ::_exit(0);
    }
    how = 0;
    if (child > 0 && ::waitpid(child, &how, 0) != child) return -1;
    return child;
}
