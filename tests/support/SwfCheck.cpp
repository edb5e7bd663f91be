/*
 * Checks movie and action bytes with an outside Node.js checker, and builds the bytes to check.
 * `run` writes one "kind hex" line per request into a private temporary folder, runs node on
 * check.js with input and output redirected to files, and parses one JSON answer line per request,
 * in order. The single and batch checks only wrap `run`. `wrapBody` and `wrapTags` build an
 * uncompressed movie header around given bytes, and `strayBranches` reads an action list that the
 * checker has already decoded.
 */
#include "SwfCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Two lowercase digits per byte, high nibble first, so the byte 0xA3 becomes "a3".
std::string hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// A private temporary folder per call, removed afterwards.
struct TempDir {
    // Created by mkdtemp, so each call gets its own folder; the destructor removes it whether
    // `run` returns or throws.
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "swfcheck-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// MSB-first bit writer for the header's frame RECT.
struct Bits {
    std::vector<uint8_t>& out;
    int used = 0;
    // Writes the low `n` bits of `v`, most significant first, and starts a new zero byte whenever
    // `used` reaches a multiple of 8. For example, put(13, 5) on empty output gives the single
    // byte 0x68 (01101 followed by three zero bits).
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (used % 8 == 0) out.push_back(0);
            if ((v >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
            ++used;
        }
    }
};

}  // namespace

std::vector<SwfCheck::Result> SwfCheck::run(
    const std::vector<std::pair<std::string, std::span<const uint8_t>>>& requests) {
    std::filesystem::path script = std::filesystem::path(VELUMO_CHECKER_DIR) / "check.js";
    // Throws before any process starts if the parser package is missing, rather than failing
    // inside node.
    if (!std::filesystem::exists(std::filesystem::path(VELUMO_CHECKER_DIR) / "node_modules" / "swf-parser")) {
        throw std::runtime_error("checker not installed: run tools/install-deps.sh");
    }
    TempDir dir;
    {
        std::ofstream in(dir.path / "in.txt", std::ios::binary);
        for (const auto& [kind, bytes] : requests) in << kind << ' ' << hex(bytes) << '\n';
    }
    // The shell sends node's output and errors to files in the folder. Both files are read only
    // after `std::system` returns, and a non-zero status throws with the error text.
    std::string command = "node '" + script.string() + "' < '" + (dir.path / "in.txt").string() + "' > '" +
                          (dir.path / "out.txt").string() + "' 2> '" + (dir.path / "err.txt").string() + "'";
    int rc = std::system(command.c_str());
    if (rc != 0) throw std::runtime_error("checker failed: " + readFile(dir.path / "err.txt"));

    std::vector<Result> results;
    std::istringstream lines(readFile(dir.path / "out.txt"));
    // Each output line is one answer, in request order. The count check below throws on a
    // mismatch, so the `front()` calls in the single checks always have an element.
    for (std::string line; std::getline(lines, line);) {
        Result r;
        r.json = line;
        r.value = Json::parse(line);
        r.ok = r.value["ok"].boolean();
        r.error = r.value["error"].str();
        results.push_back(std::move(r));
    }
    if (results.size() != requests.size())
        throw std::runtime_error("checker answered " + std::to_string(results.size()) + " of " +
                                 std::to_string(requests.size()));
    return results;
}

SwfCheck::Result SwfCheck::checkMovie(std::span<const uint8_t> swf) { return run({{"swf", swf}}).front(); }

std::vector<SwfCheck::Result> SwfCheck::checkMovies(const std::vector<std::vector<uint8_t>>& swfs) {
    std::vector<std::pair<std::string, std::span<const uint8_t>>> requests;
    for (const auto& s : swfs) requests.emplace_back("swf", s);
    return run(requests);
}

SwfCheck::Result SwfCheck::checkActions(std::span<const uint8_t> actions) { return run({{"avm1", actions}}).front(); }

std::vector<SwfCheck::Result> SwfCheck::checkActionLists(const std::vector<std::vector<uint8_t>>& lists) {
    std::vector<std::pair<std::string, std::span<const uint8_t>>> requests;
    for (const auto& l : lists) requests.emplace_back("avm1", l);
    return run(requests);
}

std::vector<std::string> SwfCheck::strayBranches(const Result& decoded) {
    const auto& actions = decoded.actions().items();
    const long long end = decoded.value["end"].integer();
    std::vector<long long> starts;
    for (const Json& a : actions) starts.push_back(a["pos"].integer());
    std::vector<std::string> stray;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Json& a = actions[i];
        const std::string& name = a["action"].str();
        // Offsets and sizes count from the end of the record, which is where the next one starts.
        const long long next = i + 1 < actions.size() ? starts[i + 1] : end;
        long long target;
        if (name == "Jump" || name == "If")
            target = next + a["offset"].integer();
        else if (name == "DefineFunction" || name == "DefineFunction2")
            target = next + a["bodySize"].integer();
        else if (name == "With")
            target = next + a["size"].integer();
        else
            continue;
        // A target equal to the end of the list counts as landing, because a body or block may run
        // to the end.
        if (target != end && std::find(starts.begin(), starts.end(), target) == starts.end())
            stray.push_back(name + " at " + std::to_string(starts[i]) + " leads to " + std::to_string(target));
    }
    return stray;
}

std::vector<uint8_t> SwfCheck::wrapBody(std::span<const uint8_t> body, int xmax, int ymax, int rate, int version) {
    std::vector<uint8_t> out = {'F', 'W', 'S', static_cast<uint8_t>(version), 0, 0, 0, 0};
    int largest = std::max(xmax, ymax);
    // nbits comes out one more than the bit length of the larger bound, matching the signed RECT
    // fields. For example, 11000 needs 14 bits, so nbits is 15.
    int nbits = 1;
    while ((largest >> (nbits - 1)) != 0) ++nbits;
    Bits bits{out};
    bits.put(static_cast<uint32_t>(nbits), 5);
    for (int v : {0, xmax, 0, ymax}) bits.put(static_cast<uint32_t>(v), nbits);
    // The rate is stored little-endian as 8.8 fixed point, so 12 << 8 (3072) is written as 0x00
    // then 0x0C.
    out.push_back(static_cast<uint8_t>(rate));
    out.push_back(static_cast<uint8_t>(rate >> 8));
    out.insert(out.end(), body.begin(), body.end());
    // The length is patched into bytes 4 to 7, little-endian, only after the whole movie is built,
    // so it covers the header as well as the body.
    uint32_t len = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(len >> (8 * i));
    return out;
}

std::vector<uint8_t> SwfCheck::wrapTags(std::span<const uint8_t> tags, int frameCount, int version) {
    // The frame count comes first, as 16-bit little-endian, which is the body form `wrapBody`
    // expects.
    std::vector<uint8_t> body = {static_cast<uint8_t>(frameCount), static_cast<uint8_t>(frameCount >> 8)};
    body.insert(body.end(), tags.begin(), tags.end());
    return wrapBody(body, 11000, 8000, 12 << 8, version);
}

std::vector<std::string> SwfCheck::tagTypes(const Json& tags) {
    std::vector<std::string> out;
    for (const auto& t : tags.items()) out.push_back(t["type"].str());
    return out;
}
