#pragma once

#include <cstdint>
#include <functional>

namespace flash {

// The time the caches judge ages and expiry by, in milliseconds since 1970-01-01 UTC. Tests
// replace it so that expiry can be checked without waiting.
class CacheClock {
public:
    using Source = std::function<std::int64_t()>;

    static std::int64_t now();
    // An empty source restores the system clock.
    static void setForTests(Source source);

    // Replaces the clock for the lifetime of the guard.
    class Scoped {
    public:
        explicit Scoped(Source source) { setForTests(std::move(source)); }
        ~Scoped() { setForTests(nullptr); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;
    };
};

}  // namespace flash
