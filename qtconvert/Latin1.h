#pragma once
// The program keeps its texts as std::string, one byte per character; Qt's widgets take QString.
// These convert at that boundary with the Windows-1252 code page (flash/util/CodePage.h), so every
// byte comes back unchanged. (`latin1` keeps its name from the days of plain ISO-8859-1.)

#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "flash/util/CodePage.h"

namespace codepage {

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
