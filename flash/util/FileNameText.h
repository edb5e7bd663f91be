#pragma once
// File names where they are shown: the file system's bytes turned into texts of the code page.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "flash/util/CodePage.h"

namespace codepage {

// A file name as a text of the code page, for where a name is shown rather than opened: the
// file system lists names as UTF-8, which read as code-page bytes would show "été.jpg" as
// "Ã©tÃ©.jpg". A character the code page lacks becomes "?". Bytes that are no UTF-8 are
// taken as they are: such a name was most likely written in the code page itself.
inline std::string fromFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const int extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                          : lead >= 0xE0 && lead <= 0xEF ? 2
                          : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                         : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= name.size()) return std::string(name);
        char32_t c = lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::string(name);
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are no UTF-8.
        static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < smallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::string(name);
        const std::optional<unsigned char> byte = fromUnicode(c);
        out += byte ? static_cast<char>(*byte) : '?';
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace codepage
