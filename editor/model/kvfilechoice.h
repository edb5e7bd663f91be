#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The choices behind the file fields: which names the font dialog offers, which filters the
// open-file dialog shows, and how a chosen file is placed in the work folder.
class kvfilechoice {
public:
    kvfilechoice() = delete;

    // A field whose extensions mention "fft" (any case) picks converted fonts.
    static bool isFontField(std::string_view extensions);
    // "*." + each extension of the ";"-separated text, in order.
    static std::vector<std::string> filterPatterns(std::string_view extensions);
    // The part of a path after its last "/" or "\"; the whole path when it has none.
    static std::string baseName(std::string_view path);

    // What the font dialog offers for a listing: the names holding "." + one of the
    // extensions (anywhere, any case), with the built-in fonts in front when the first
    // extension is "fft". `refill` says whether the drop-down is to be refilled at all.
    struct FontListing {
        std::vector<std::string> offered;
        bool refill = false;
    };
    static FontListing fontDialogList(const std::vector<std::string>& names, std::string_view extensions);

    // Placing a chosen file at `target` in the work folder. A file that is already there
    // (the same file, or one with the same bytes) is left alone; a different file of that
    // name is replaced only when `confirmReplace` agrees.
    enum class Placement { Placed, Declined, Failed };
    static Placement place(const std::string& source, const std::string& target,
                           const std::function<bool()>& confirmReplace);
};
