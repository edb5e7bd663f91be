/*
 * Keeps the library's properties in one process-wide state: a key-value table read from a
 * properties file, four flags copied from it, and the settings of four caches. init calls load,
 * which builds a fresh table through parse and fills the cache settings from it, and then copies
 * the flags. parse splits text into lines, joins continued lines and hands each logical line to
 * storeLine, which splits key from value and resolves escapes with unescape. setProperty writes
 * the table and a cached flag together, and ScopedFlag saves both and puts them back in its
 * destructor.
 */
#include "flash/util/PropertyManager.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "flash/log/Log.h"
#include "flash/util/Int32.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

constexpr std::string_view kVarCaseSensitive = "com.qe.flash.varCaseSensitive";
constexpr std::string_view kSymCaseSensitive = "com.qe.flash.symCaseSensitive";
constexpr std::string_view kShowErrorsInline = "com.qe.flash.showErrorsInline";
constexpr std::string_view kTextBoundsMMStyle = "com.qe.flash.textBoundsMMStyle";

struct State {
    std::optional<PropertyManager::Table> myProperties;
    // These defaults match the defaults init passes, so a flag read before init has the value init
    // would give it when the key is absent.
    bool varCaseSensitive = true;
    bool symCaseSensitive = false;
    bool showErrorsInline = true;
    bool textMMStyle = false;
    CacheSettings request, font, media, xml;
};

// Never destroyed: see Util's state.
State& state() {
    static State* s = new State;
    return *s;
}

// Lets setProperty and ScopedFlag reach the cached copy of one of the four flag keys; any other
// key gives null.
bool* cachedFlag(std::string_view key) {
    State& s = state();
    if (key == kVarCaseSensitive) return &s.varCaseSensitive;
    if (key == kSymCaseSensitive) return &s.symCaseSensitive;
    if (key == kShowErrorsInline) return &s.showErrorsInline;
    if (key == kTextBoundsMMStyle) return &s.textMMStyle;
    return nullptr;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// Resolves the backslash escapes of a key or value.
std::string unescape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A lone backslash at the end is dropped.
        if (++i == in.size()) break;
        c = in[i];
        switch (c) {
            case 'u': {
                unsigned code = 0;
                for (int k = 0; k < 4; ++k) {
                    int h = i + 1 < in.size() ? Util::hexValue(in[i + 1]) : -1;
                    if (h < 0) throw std::invalid_argument("Malformed \\uxxxx encoding.");
                    code = code << 4 | static_cast<unsigned>(h);
                    ++i;
                }
                // One byte per character in memory: a code above 255 keeps its low eight bits.
                out.push_back(static_cast<char>(code & 0xFF));
                break;
            }
            case 't': out.push_back('\t'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 'f': out.push_back('\f'); break;
            // Any other escaped character stands for itself, so \=, \: and an escaped blank put
            // separator characters into a key.
            default: out.push_back(c);
        }
    }
    return out;
}

void storeLine(std::string_view line, PropertyManager::Table& into) {
    // keyLen stops at the first unescaped '=', ':' or blank; valueStart stays at the line end for
    // a key with no value.
    std::size_t keyLen = 0, valueStart = line.size();
    bool hasSeparator = false, escaped = false;
    for (; keyLen < line.size(); ++keyLen) {
        char c = line[keyLen];
        if (!escaped && (c == '=' || c == ':')) {
            valueStart = keyLen + 1;
            hasSeparator = true;
            break;
        }
        if (!escaped && isBlank(c)) {
            valueStart = keyLen + 1;
            break;
        }
        // escaped is true only just after an odd run of backslashes: in x\=y the = belongs to the
        // key, while in x\\=y it separates.
        escaped = c == '\\' ? !escaped : false;
    }
    // Skips blanks and at most one '=' or ':' after a key ended by a blank: "k = v" and "k v" both
    // give v, but in "k == v" the value is "= v". Trailing blanks stay in the value.
    for (; valueStart < line.size(); ++valueStart) {
        char c = line[valueStart];
        if (isBlank(c)) continue;
        if (hasSeparator || (c != '=' && c != ':')) break;
        hasSeparator = true;
    }
    std::string key = unescape(line.substr(0, keyLen));
    into.insert_or_assign(std::move(key), unescape(line.substr(valueStart)));
}

}  // namespace

void PropertyManager::parse(std::string_view text, Table& into) {
    std::size_t pos = 0;
    // One physical line: up to LF, CR or CR LF.
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size()) return false;
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        return true;
    };
    auto skipBlanks = [](std::string_view s) {
        while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
        return s;
    };
    std::string_view physical;
    while (nextLine(physical)) {
        physical = skipBlanks(physical);
        // Comment and blank lines are recognised only at the start of an entry; a continuation
        // line that begins with '#' is kept as text.
        if (physical.empty() || physical.front() == '#' || physical.front() == '!') continue;
        std::string logical;
        for (;;) {
            std::size_t backslashes = 0;
            while (backslashes < physical.size() && physical[physical.size() - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) {
                logical.append(physical);
                break;
            }
            logical.append(physical.substr(0, physical.size() - 1));
            // A continuation on the last line ends the entry with what was gathered.
            if (!nextLine(physical)) break;
            physical = skipBlanks(physical);
        }
        // A malformed escape throws here, leaving the entries stored before it in the table.
        storeLine(logical, into);
    }
}

void PropertyManager::init() {
    load();
    State& s = state();
    s.varCaseSensitive = getBoolProperty(kVarCaseSensitive, true);
    s.symCaseSensitive = getBoolProperty(kSymCaseSensitive, false);
    s.showErrorsInline = getBoolProperty(kShowErrorsInline, true);
    s.textMMStyle = getBoolProperty(kTextBoundsMMStyle, false);
}

void PropertyManager::load() {
    State& s = state();
    // The table is replaced before reading, so after a failed read no earlier entries remain and
    // the getters fall back to their defaults.
    s.myProperties.emplace();
    std::string path = Util::getSysFile("qe.properties");
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // A failed open may leave errno at zero; ENOENT is reported then.
            throw std::system_error(errno ? errno : ENOENT, std::generic_category(), path);
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reaching the end of the file does not set badbit; only a read error does.
        if (in.bad()) throw std::system_error(EIO, std::generic_category(), path);
        parse(text, *s.myProperties);
    } catch (const std::exception& e) {
        Log::err("Cannot load properties file", e);
    }
    loadCacheProperties(s.request, "com.qe.flash.request");
    loadCacheProperties(s.font, "com.qe.flash.font");
    loadCacheProperties(s.media, "com.qe.flash.media");
    loadCacheProperties(s.xml, "com.qe.flash.xml");
}

void PropertyManager::loadCacheProperties(CacheSettings& settings, std::string_view prefix) {
    std::string p(prefix);
    // The suffix is appended directly to the prefix, with no separator between them.
    settings.setMaxSize(getIntProperty(p + "CacheMaxSize", 0));
    // The expiry is read in seconds, possibly fractional, and stored in milliseconds: 1.5 becomes
    // 1500.
    settings.setDefaultExpire(saturateToInt64(getDoubleProperty(p + "CacheDefaultExpire", 0) * 1000));
    settings.setForce(getBoolProperty(p + "CacheForce", false));
    settings.setRecycle(getBoolProperty(p + "CacheRecycle", false));
    settings.setCheckModifiedSince(getBoolProperty(p + "CacheCheckModifiedSince", false));
}

std::optional<std::string> PropertyManager::getProperty(std::string_view key) {
    State& s = state();
    // Before load or setProperty has created a table, every getter returns its default.
    if (!s.myProperties) return std::nullopt;
    auto it = s.myProperties->find(key);
    if (it == s.myProperties->end()) return std::nullopt;
    return it->second;
}

std::string PropertyManager::getProperty(std::string_view key, std::string_view def) {
    auto v = getProperty(key);
    return v ? *v : std::string(def);
}

std::int32_t PropertyManager::getIntProperty(std::string_view key, std::int32_t def) {
    return Util::toInt(getProperty(key), def);
}

bool PropertyManager::getBoolProperty(std::string_view key, bool def) { return Util::toBool(getProperty(key), def); }

double PropertyManager::getDoubleProperty(std::string_view key, double def) {
    return Util::toDouble(getProperty(key), def);
}

void PropertyManager::setProperty(std::string_view key, bool value) {
    State& s = state();
    // A table is created when none exists yet, so a flag set before init is kept; a later load
    // still replaces the table, and init then recomputes the flags from the new one.
    if (!s.myProperties) s.myProperties.emplace();
    s.myProperties->insert_or_assign(std::string(key), value ? "true" : "false");
    if (bool* flag = cachedFlag(key)) *flag = value;
}

bool PropertyManager::varCaseSensitive() { return state().varCaseSensitive; }
bool PropertyManager::symCaseSensitive() { return state().symCaseSensitive; }
bool PropertyManager::showErrorsInline() { return state().showErrorsInline; }
bool PropertyManager::textMMStyle() { return state().textMMStyle; }

CacheSettings& PropertyManager::getRequestCacheSettings() { return state().request; }
CacheSettings& PropertyManager::getFontCacheSettings() { return state().font; }
CacheSettings& PropertyManager::getMediaCacheSettings() { return state().media; }
CacheSettings& PropertyManager::getXMLCacheSettings() { return state().xml; }

// Assigning a fresh State drops the table and returns the flags and cache settings to their
// initial values.
void PropertyManager::resetForTests() { state() = State{}; }

PropertyManager::ScopedFlag::ScopedFlag(std::string key, bool value)
    : key_(std::move(key)), savedText_(getProperty(key_)), hadTable_(state().myProperties.has_value()) {
    // savedFlag_ is used only for one of the four cached keys; the destructor looks the key up the
    // same way.
    if (bool* flag = cachedFlag(key_)) savedFlag_ = *flag;
    setProperty(key_, value);
}

PropertyManager::ScopedFlag::~ScopedFlag() {
    State& s = state();
    // A table that setProperty created for this guard is dropped whole; if the table was reset in
    // between, there is nothing to restore in it.
    if (!hadTable_) {
        s.myProperties.reset();
    } else if (s.myProperties) {
        if (savedText_) {
            s.myProperties->insert_or_assign(key_, *savedText_);
        } else if (auto it = s.myProperties->find(key_); it != s.myProperties->end()) {
            s.myProperties->erase(it);
        }
    }
    if (bool* flag = cachedFlag(key_)) *flag = savedFlag_;
}

}  // namespace flash
