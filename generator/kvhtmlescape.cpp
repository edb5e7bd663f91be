#include "generator/kvhtmlescape.h"

// Replaces the five HTML-significant characters with references in a single pass, copying every
// other byte unchanged, so "a<b" becomes "a&lt;b" and a produced "&" is never escaped twice.
std::string kvhtmlescape::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}
