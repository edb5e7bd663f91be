#pragma once
// The program keeps its texts as std::string, one byte per character; Qt's widgets take QString.
// These convert at that boundary with the Windows-1252 code page, the one in which players read
// the texts of movies up to version 5: ISO-8859-1 plus the euro sign, typographic quotes, dashes
// and a few letters in 0x80..0x9F. Its five unassigned bytes stand for the control characters of
// the same code, so every byte comes back unchanged. (`latin1` keeps its name from the days of
// plain ISO-8859-1.)

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace codepage {

// The characters of the bytes 0x80..0x9F.
inline constexpr std::array<char16_t, 32> high = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char16_t toUnicode(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : static_cast<char16_t>(byte);
}

// The byte of a character, or none when the code page lacks it.
inline std::optional<unsigned char> fromUnicode(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == c) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// The first character of the text that the code page lacks (a whole surrogate pair counts as
// one), or an empty text when every character has its byte.
inline QString firstMissing(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (fromUnicode(text[i].unicode())) continue;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return {};
}

}  // namespace codepage

inline QString qtext(std::string_view text) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < text.size(); ++i)
        out[static_cast<qsizetype>(i)] = QChar(codepage::toUnicode(static_cast<unsigned char>(text[i])));
    return out;
}

// Characters the code page lacks become "?"; where that would lose what the user typed, check
// with codepage::firstMissing first.
inline std::string latin1(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<unsigned char> byte = codepage::fromUnicode(text[i].unicode());
        if (byte) {
            out += static_cast<char>(*byte);
            continue;
        }
        out += '?';
        // A character beyond the 16-bit range (a surrogate pair) is one "?" too.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
    return out;
}
