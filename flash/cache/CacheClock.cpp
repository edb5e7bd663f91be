/*
 * Answers the caches' current time in milliseconds: the source set by tests when there is one,
 * else the system clock. A mutex keeps reads and replacements of the source apart.
 */
#include "flash/cache/CacheClock.h"

#include <chrono>
#include <mutex>

namespace flash {

namespace {

std::mutex clockLock;
CacheClock::Source& source() {
    static CacheClock::Source s;
    return s;
}

}  // namespace

std::int64_t CacheClock::now() {
    {
        std::lock_guard g(clockLock);
        // The test source is called while the lock is held.
        if (source()) return source()();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void CacheClock::setForTests(Source s) {
    std::lock_guard g(clockLock);
    source() = std::move(s);
}

}  // namespace flash
