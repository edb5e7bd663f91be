/*
 * Static helpers for the file fields: extension text split on ";" drives the dialog filters and
 * the font listings, and place copies a chosen file into the work folder unless an identical file
 * is already there, asking before it replaces a different one.
 */
#include "editor/model/kvfilechoice.h"

#include "flash/util/CaseFolding.h"
#include "generator/kvutil.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

bool sameBytes(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto sizeA = fs::file_size(a, ec1);
    const auto sizeB = fs::file_size(b, ec2);
    // Differing sizes, or sizes that cannot be read, decide at once without opening either file.
    if (ec1 || ec2 || sizeA != sizeB) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    char bufA[8192], bufB[8192];
    while (fa && fb) {
        fa.read(bufA, sizeof bufA);
        fb.read(bufB, sizeof bufB);
        // Both streams read equal block sizes, so counts differ only when the lengths do; the last
        // short block sets eof and ends the loop.
        if (fa.gcount() != fb.gcount() || !std::equal(bufA, bufA + fa.gcount(), bufB)) return false;
    }
    // Both must have reached their end; a read failure on either otherwise gives false.
    return fa.eof() && fb.eof();
}

}  // namespace

bool kvfilechoice::isFontField(std::string_view extensions) {
    // A substring test: "swf;fft" and "myfft" both count.
    return flash::latin1LowerCase(extensions).find("fft") != std::string::npos;
}

std::vector<std::string> kvfilechoice::filterPatterns(std::string_view extensions) {
    std::vector<std::string> patterns;
    for (const std::string& e : kvutil::tokenize(extensions, ";")) patterns.push_back("*." + e);
    return patterns;
}

std::string kvfilechoice::baseName(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

kvfilechoice::FontListing kvfilechoice::fontDialogList(const std::vector<std::string>& names,
                                                       std::string_view extensions) {
    FontListing listing;
    // The text "-" offers every name unfiltered and leaves refill false.
    if (extensions == "-") {
        listing.offered = names;
        return listing;
    }
    std::vector<std::string> wanted;
    for (const std::string& e : kvutil::tokenize(extensions, ";")) wanted.push_back("." + flash::latin1LowerCase(e));
    // A text without any extension matches no name.
    for (const std::string& name : names) {
        const std::string lower = flash::latin1LowerCase(name);
        for (const std::string& dotted : wanted) {
            // The extension may stand anywhere in the name: "a.fft.bak" matches ".fft".
            if (lower.find(dotted) != std::string::npos) {
                listing.offered.push_back(name);
                break;
            }
        }
    }
    if (!wanted.empty() && wanted.front() == ".fft") {
        // The built-in names go in front of the matches, and only this case sets refill.
        listing.offered.insert(listing.offered.begin(), {"_arial", "_courier", "_timesroman"});
        listing.refill = true;
    }
    return listing;
}

kvfilechoice::Placement kvfilechoice::place(const std::string& source, const std::string& target,
                                            const std::function<bool()>& confirmReplace) {
    const std::string from = kvutil::localPath(source);
    const std::string to = kvutil::localPath(target);
    std::error_code ec;
    // Only a regular source file is placed; a failed check counts as not there.
    if (!fs::is_regular_file(from, ec)) return Placement::Failed;
    if (fs::exists(to, ec)) {
        // The same file, or one with identical bytes, counts as already placed with no copy and no
        // question.
        if (fs::equivalent(from, to, ec) || sameBytes(from, to)) return Placement::Placed;
        if (!confirmReplace()) return Placement::Declined;
    }
    // The copy's result alone decides between Placed and Failed.
    return kvutil::copyFile(from, to) ? Placement::Placed : Placement::Failed;
}
