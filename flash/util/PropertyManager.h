#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "flash/cache/CacheSettings.h"

namespace flash {

// The library's tunables from "qe.properties" in the install directory, plus four flags that
// hot code tests without a table lookup. Used from one thread (the caller's).
class PropertyManager {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // load, then caches the four flags from the table.
    static void init();
    // A fresh table from "qe.properties" (all defaults when the file is missing or unreadable),
    // then the settings of the four caches.
    static void load();

    static std::optional<std::string> getProperty(std::string_view key);
    static std::string getProperty(std::string_view key, std::string_view def);
    static std::int32_t getIntProperty(std::string_view key, std::int32_t def);
    static bool getBoolProperty(std::string_view key, bool def);
    static double getDoubleProperty(std::string_view key, double def);
    // Stores "true"/"false"; a cached flag's key changes that flag at once.
    static void setProperty(std::string_view key, bool value);

    static bool varCaseSensitive();
    static bool symCaseSensitive();
    static bool showErrorsInline();
    static bool textMMStyle();

    static CacheSettings& getRequestCacheSettings();
    static CacheSettings& getFontCacheSettings();
    static CacheSettings& getMediaCacheSettings();
    static CacheSettings& getXMLCacheSettings();
    // Sets the five settings of one cache from prefix + "CacheMaxSize" etc.
    static void loadCacheProperties(CacheSettings& settings, std::string_view prefix);

    // Reads properties-file text (bytes as ISO-8859-1 characters) into the table; later keys
    // replace earlier ones. Throws std::invalid_argument on a malformed \uXXXX escape, keeping
    // what was read before it.
    static void parse(std::string_view text, Table& into);

    // No table, flags and cache settings as before the first init (tests only).
    static void resetForTests();

    // Sets a boolean property (and its cached flag) for the lifetime of the guard; restores the
    // earlier value, or its absence, on every exit path.
    class ScopedFlag {
    public:
        ScopedFlag(std::string key, bool value);
        ~ScopedFlag();
        ScopedFlag(const ScopedFlag&) = delete;
        ScopedFlag& operator=(const ScopedFlag&) = delete;

    private:
        std::string key_;
        std::optional<std::string> savedText_;
        bool savedFlag_ = false;
        bool hadTable_ = false;
    };
};

}  // namespace flash
