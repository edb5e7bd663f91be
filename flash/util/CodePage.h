#pragma once

#include <array>
#include <cstddef>
#include <optional>

// The Windows-1252 code page, in which players read the texts of movies up to version 5: our
// one-byte texts are in it. ISO-8859-1 plus the euro sign, typographic quotes, dashes and a few
// letters in 0x80..0x9F; its five unassigned bytes stand for the control characters of the same
// code, so every byte has a character and comes back unchanged. Header only, without Qt, so that
// the SWF library, the generator, the tools and the Qt programs share one table.
namespace codepage {

// The characters of the bytes 0x80..0x9F.
inline constexpr std::array<char16_t, 32> high = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t toUnicode(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : static_cast<char16_t>(byte);
}

// Whether a byte of 0x80..0x9F is one of the code page's own characters rather than one of the
// five bytes it leaves unassigned.
constexpr bool isAssignedHigh(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F && toUnicode(byte) != static_cast<char16_t>(byte);
}

// The byte of a character, or none when the code page lacks it.
constexpr std::optional<unsigned char> fromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == c) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

}  // namespace codepage
