#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Case folding of our one-byte-per-character texts, by the rule each use needs. Header only, so
// that tools without the SWF library (the ActionScript compiler, the saver) share it too.
namespace flash {

// --- ASCII: words the formats spell in ASCII (URL schemes, colour names, keywords) ---

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

inline std::string asciiLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}
inline std::string asciiUpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
}
inline bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}
// Whether the text starts with the prefix in any case.
inline bool startsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

// --- ISO-8859-1: names and values users type (effect data, library names, flags) ---
// A-Z and the accented capitals 0xC0..0xDE (not the sign 0xD7) pair with a-z and 0xE0..0xFE
// (not 0xF7). The sharp s (0xDF) and y with diaeresis (0xFF) have no capital in the set and
// stay as they are.

constexpr bool isLatin1Upper(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
constexpr bool isLatin1Lower(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}
constexpr char latin1Lower(char c) {
    return isLatin1Upper(static_cast<unsigned char>(c)) ? static_cast<char>(static_cast<unsigned char>(c) + 0x20) : c;
}
constexpr char latin1Upper(char c) {
    return isLatin1Lower(static_cast<unsigned char>(c)) ? static_cast<char>(static_cast<unsigned char>(c) - 0x20) : c;
}

inline std::string latin1LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = latin1Lower(c);
    return out;
}
inline std::string latin1UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = latin1Upper(c);
    return out;
}
inline bool equalsIgnoreLatin1Case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (latin1Lower(a[i]) != latin1Lower(b[i])) return false;
    return true;
}

// The upper case that template variable names are compared in: as latin1UpperCase, except that
// the sharp s becomes "SS", so the text may grow.
inline std::string latin1UpperCaseSharpS(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (static_cast<unsigned char>(c) == 0xDF)
            out += "SS";
        else
            out += latin1Upper(c);
    }
    return out;
}

}  // namespace flash
