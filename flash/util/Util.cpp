/*
 * Implements Util around one process-wide State, guarded by a mutex, that holds the install
 * directory, the separators and a test override of the code location. init() picks the directory
 * from properties or the program's location and passes it to init(folder). That call sets the
 * platform separators, converts the folder with them, stores it and then loads the properties. The
 * text conversions check a text's shape by hand before from_chars, so only the documented syntax
 * is accepted; the number helpers size the packed SWF bit fields.
 */
#include "flash/util/Util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#include "flash/log/Log.h"
#include "flash/url/QEUrl.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/IOException.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/SystemProperties.h"

namespace flash {

namespace {

#ifdef _WIN32
constexpr char kPlatformFileSeparator = '\\';
constexpr const char* kPlatformLineSeparator = "\r\n";
#else
constexpr char kPlatformFileSeparator = '/';
constexpr const char* kPlatformLineSeparator = "\n";
#endif

// Significant bits of each value 0..15, used for the last step of getMinBitsU.
constexpr std::int32_t BITS_LENGTH[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr const char* digits = "0123456789abcdef";

struct State {
    std::mutex lock;
    std::optional<std::string> installDir;
    char fileSeparator = '/';
    std::string lineSeparator = "\n";
    // Tells an override of none apart from no override, so tests can make init() find no code
    // location.
    bool codeLocationOverridden = false;
    std::optional<std::string> codeLocation;
};

// Never destroyed, so that a logger stopping during static destruction still finds it.
State& state() {
    static State* s = new State;
    return *s;
}

std::optional<std::string> programLocation() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    // The file: prefix makes installDirFromCodeLocation look for /lib/: /opt/p/lib/prog gives
    // /opt/p.
    return "file:" + exe.generic_string();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Optional '-', then one or more digits 0-9, nothing else; from_chars does the range check.
template <class Int>
std::optional<Int> parseDecimal(std::string_view s) {
    std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
    // A lone '-' and a leading '+' are refused here; leading zeros pass, so 007 reads 7.
    if (s.size() == start || !std::all_of(s.begin() + start, s.end(), isDigit)) return std::nullopt;
    Int value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Out-of-range values also end here: 2147483648 read as int32 gives nullopt, and toInt then
    // returns its default.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Validates a decimal floating-point text without sign or suffix and tells, for a value out of
// the double's range, whether it overflows (true) or underflows (false).
struct DecimalShape {
    bool valid = false;
    bool overflows = false;
};

DecimalShape inspectDecimal(std::string_view s) {
    DecimalShape shape;
    std::size_t i = 0;
    std::size_t intDigits = 0, fracDigits = 0;
    std::int64_t leadExp = 0;  // decimal exponent of the first non-zero digit, before the exponent part
    bool seenNonZero = false;
    while (i < s.size() && isDigit(s[i])) {
        if (s[i] != '0' && !seenNonZero) seenNonZero = true;
        if (seenNonZero) ++leadExp;
        ++intDigits;
        ++i;
    }
    // leadExp counted the integer digits from the first non-zero one, so one less is that digit's
    // power of ten: 123 gives 2.
    if (seenNonZero) --leadExp;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++fracDigits;
            if (!seenNonZero) {
                --leadExp;
                if (s[i] != '0') seenNonZero = true;
            }
            ++i;
        }
    }
    if (intDigits + fracDigits == 0) return shape;
    std::int64_t exp = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
        // An exponent marker or sign with nothing after it, as in 1e or 1e+, is refused.
        if (i == s.size()) return shape;
        while (i < s.size() && isDigit(s[i])) {
            // Clamped so a long run of exponent digits cannot overflow the counter; any value this
            // large is out of range anyway.
            exp = std::min<std::int64_t>(exp * 10 + (s[i] - '0'), 1'000'000'000);
            ++i;
        }
        if (negExp) exp = -exp;
    }
    if (i != s.size()) return shape;
    shape.valid = true;
    // The power of ten of the leading digit decides: 1e400 gives 400 and overflows, while
    // 0.001e-400 gives -3 - 400 = -403 and underflows. It is only consulted when from_chars
    // reports out of range.
    shape.overflows = seenNonZero && leadExp + exp > 0;
    return shape;
}

}  // namespace

// --- Install directory and separators ---

void Util::init() {
    auto dir = SystemProperties::get("com.qe.flash.installDir");
    if (!dir) dir = SystemProperties::get("qe.flash.installDir");
    if (!dir) {
        std::optional<std::string> location;
        {
            State& s = state();
            std::lock_guard g(s.lock);
            // A test override wins even when it holds none, and then no location is tried.
            location = s.codeLocationOverridden ? s.codeLocation : programLocation();
        }
        // A location without a marker leaves dir empty, which ends the process below.
        if (location) dir = installDirFromCodeLocation(*location);
    }
    if (!dir) {
        Log::err("Please set property 'com.qe.flash.installDir' to the directory where the Pellora is installed");
        std::exit(2);
    }
    init(*dir);
}

void Util::init(std::string_view folder) {
    {
        State& s = state();
        std::lock_guard g(s.lock);
        s.fileSeparator = kPlatformFileSeparator;
        s.lineSeparator = kPlatformLineSeparator;
    }
    // The lock is dropped before translatePath, which calls fileSeparator and takes the same
    // non-recursive mutex; the separators are set first because translatePath reads them.
    std::string dir = translatePath(folder);
    {
        State& s = state();
        std::lock_guard g(s.lock);
        s.installDir = std::move(dir);
    }
    // Runs last, once the install directory and separators are in place.
    PropertyManager::init();
}

std::optional<std::string> Util::installDir() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.installDir;
}

char Util::fileSeparator() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.fileSeparator;
}

std::string Util::lineSeparator() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.lineSeparator;
}

std::optional<std::string> Util::installDirFromCodeLocation(std::string_view location) {
    std::string_view marker = "/classes/";
    if (location.starts_with("file:")) {
        location.remove_prefix(5);
        marker = "/lib/";
    }
    // The last marker counts: file:/a/lib/b/lib/c gives /a/lib/b, and without file:,
    // /src/p/classes/x gives /src/p.
    auto at = location.rfind(marker);
    if (at == std::string_view::npos) return std::nullopt;
    return std::string(location.substr(0, at));
}

void Util::resetForTests() {
    State& s = state();
    std::lock_guard g(s.lock);
    s.installDir.reset();
    s.fileSeparator = '/';
    s.lineSeparator = "\n";
    s.codeLocationOverridden = false;
    s.codeLocation.reset();
}

void Util::setSeparatorsForTests(char fileSeparator, std::string lineSeparator) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.fileSeparator = fileSeparator;
    s.lineSeparator = std::move(lineSeparator);
}

void Util::setCodeLocationForTests(std::optional<std::string> location) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.codeLocationOverridden = true;
    s.codeLocation = std::move(location);
}

// --- Text conversions ---

std::optional<std::int32_t> Util::parseInt(std::string_view text) { return parseDecimal<std::int32_t>(text); }

std::int32_t Util::toInt(Text text, std::int32_t def) {
    if (!text) return def;
    return parseDecimal<std::int32_t>(*text).value_or(def);
}

std::int64_t Util::toLong(Text text, std::int64_t def) {
    if (!text) return def;
    return parseDecimal<std::int64_t>(*text).value_or(def);
}

double Util::toDouble(Text text, double def) {
    if (!text) return def;
    std::string_view s = trim(*text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Matched exactly after the sign is taken off, so +NaN and -NaN both give NaN, while nan gives
    // the default.
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // The suffix is removed only after the NaN and Infinity checks, so Infinityd gives the
    // default.
    if (!s.empty() && (s.back() == 'f' || s.back() == 'F' || s.back() == 'd' || s.back() == 'D')) s.remove_suffix(1);
    DecimalShape shape = inspectDecimal(s);
    if (!shape.valid) return def;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Once the sign is applied below, -1e400 becomes -infinity and -1e-400 becomes -0.0.
        value = shape.overflows ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != s.data() + s.size()) {
        return def;
    }
    return negative ? -value : value;
}

bool Util::toBool(Text text, bool def) {
    if (!text) return def;
    for (std::string_view word : {"TRUE", "YES", "1", "ON"}) {
        if (equalsIgnoreAsciiCase(*text, word)) return true;
    }
    // Any present text that is not one of the words, the empty one included, is false rather than
    // the default.
    return false;
}

std::optional<AlphaColor> Util::toColor(Text text, std::optional<AlphaColor> def) {
    if (!text || text->empty()) return def;
    if ((*text)[0] != '#') {
        auto named = AlphaColor::getColor(*text);
        return named ? std::optional<AlphaColor>(*named) : def;
    }
    std::string_view hex = text->substr(1);
    // At most eight digits, so the value always fits in 32 bits.
    if (hex.empty() || hex.size() > 8) return def;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (ec != std::errc() || end != hex.data() + hex.size()) return def;
    // Six or fewer digits are opaque: #FFF gives 0xFF000FFF, while #1234567 keeps 0x01 as its
    // alpha.
    if (hex.size() <= 6) value |= 0xFF000000u;
    return AlphaColor(static_cast<std::int32_t>(value));
}

// --- Numbers for SWF records ---

std::int32_t Util::getMax(std::span<const std::int32_t> values, std::int32_t n) {
    std::int32_t max = std::numeric_limits<std::int32_t>::min();
    std::size_t count = n <= 0 ? 0 : std::min(values.size(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < count; ++i) max = std::max(max, values[i]);
    return max;
}

std::int32_t Util::getMax(std::int32_t a, std::int32_t b) { return std::max(wrapAbs(a), wrapAbs(b)); }
std::int32_t Util::getMax(std::int32_t a, std::int32_t b, std::int32_t c) { return std::max(getMax(a, b), wrapAbs(c)); }
std::int32_t Util::getMax(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return std::max(getMax(a, b, c), wrapAbs(d));
}

std::int32_t Util::getMinBitsU(std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    std::int32_t n = 0;
    // Halves the search width in steps of 16, 8 and 4 bits, then looks up the remaining nibble:
    // 0x1234 gives n = 8, then 12, then 12 + 1 = 13. Zero gives 0, and any negative value gives
    // 32.
    if (v & 0xFFFF0000u) {
        v >>= 16;
        n = 16;
    }
    if (v & 0xFF00u) {
        v >>= 8;
        n += 8;
    }
    if (v & 0xF0u) {
        v >>= 4;
        n += 4;
    }
    return n + BITS_LENGTH[v];
}

// One more bit for the sign: 5 and -5 both need 4.
std::int32_t Util::getMinBitsS(std::int32_t v) { return getMinBitsU(wrapAbs(v)) + 1; }

std::string Util::b2h(std::int32_t b) {
    auto u = static_cast<std::uint32_t>(b);
    // Only the low byte is used: -1 gives ff.
    return {digits[(u >> 4) & 0xF], digits[u & 0xF]};
}

std::string_view Util::trim(std::string_view text) {
    // Compared as unsigned, so control characters count as blanks but bytes from 128 up do not.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// --- Paths ---

std::string Util::translatePath(std::string_view path) {
    char sep = fileSeparator();
    char other = sep == '\\' ? '/' : '\\';
    std::string out(path);
    // With '/' as separator, a\b becomes a/b; with '\' as separator, the reverse happens.
    std::replace(out.begin(), out.end(), other, sep);
    return out;
}

bool Util::isAbsolutePath(std::string_view path) {
    char sep = fileSeparator();
    auto isSep = [sep](char c) { return c == sep; };
    bool letter = !path.empty() && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    // The drive rule uses the current separator, so with '/' the path C:/x is absolute too.
    if (path.size() >= 3 && letter && path[1] == ':' && isSep(path[2])) return true;
    if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) return true;
    return sep == '/' && !path.empty() && path[0] == '/';
}

std::string Util::getSysFile(std::string_view name) {
    std::string path = translatePath(name);
    if (isAbsolutePath(path)) return path;
    auto dir = installDir();
    if (!dir || dir->empty()) return path;
    char sep = fileSeparator();
    // The separator is added only when missing: install dir /opt/p and conf/x give /opt/p/conf/x.
    // With no install dir or an empty one, the relative path is returned unchanged.
    if (dir->back() != sep) dir->push_back(sep);
    return *dir + path;
}

// --- Data ---

FlashBuffer Util::readUrl(QEUrl& url) {
    std::unique_ptr<std::istream> in = url.getInputStream();
    if (!in) throw IOException("no content in " + url.getName());
    return FlashBuffer(*in);
}

}  // namespace flash
