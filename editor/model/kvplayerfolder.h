#pragma once
// The movie player that pages load from a "player" folder beside them. A page's folder gets a
// copy of the shipped player when it has none or an older one, so that the folder can be
// published as it is and its movies play there too.

#include <optional>
#include <string>

class kvplayerfolder {
public:
    kvplayerfolder() = delete;

    // The name of the folder beside the pages, and the script a page loads from it.
    static constexpr const char* foldername = "player";
    static constexpr const char* script = "player/ruffle.js";

    // The player version that `folder` holds (its package.json "version"), or nothing.
    static std::optional<std::string> version(const std::string& folder);
    // True when version a is older than b (dotted numbers compared one by one).
    static bool older(const std::string& a, const std::string& b);

    // Copies the files of `player` (the shipped player folder, ending in '/') into
    // pagefolder + "player/" unless that holds a newer version, or the same version whole (each
    // shipped file there with its size). The copy is made in a folder beside it and renamed into
    // place when complete, so a failed copy leaves no half player. False when a copy was needed
    // and failed (`why`, when given, then says why), or there is no shipped player (`why` as it
    // was: there was nothing to copy). Copies that processes no longer running left beside the
    // folder, killed half way, are removed first.
    static bool provide(const std::string& player, const std::string& pagefolder, std::string* why = nullptr);
};
