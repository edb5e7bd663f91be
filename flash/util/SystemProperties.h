#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flash {

// Process-wide text properties that belong to the host program, not to the library: the host
// sets com.qe.flash.installDir here before Util::init. Safe to use from any thread.
class SystemProperties {
public:
    static std::optional<std::string> get(std::string_view key);
    static void set(std::string_view key, std::string_view value);
    static void clear(std::string_view key);

    // Drops every property (tests only).
    static void resetForTests();

    // Sets (or clears, for nullopt) one property for the lifetime of the guard and restores the
    // earlier state on every exit path.
    class Scoped {
    public:
        Scoped(std::string key, std::optional<std::string> value);
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        std::string key_;
        std::optional<std::string> saved_;
    };
};

}  // namespace flash
