#pragma once
// Bytes written the way the action tables read: "96 03 00 00 61 00" gives those bytes, and a
// quoted run such as 'abc' gives its characters.

#include <cstdint>
#include <string>
#include <vector>

namespace velumo_test {

inline std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text[i] == '\'') {
            const size_t end = text.find('\'', i + 1);
            out.insert(out.end(), text.begin() + static_cast<long>(i) + 1, text.begin() + static_cast<long>(end));
            i = end + 1;
        } else {
            out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

}  // namespace velumo_test
