/*
 * Parses JSON text by recursive descent into Json values. parse hands the text to a Reader, which
 * moves a single cursor i through it, building objects, arrays, strings, booleans and numbers.
 * After the value, only whitespace may remain. The lookup operators return a shared null for
 * absent members, out-of-range indexes or a value of the wrong type, so chained lookups never
 * throw. Malformed input throws std::runtime_error that gives the cursor offset.
 */
#include "Json.h"

#include <charconv>
#include <stdexcept>

namespace {
// Returned by reference from the lookups, so it must outlive every caller; a default Json already
// has type Null.
const Json kNull;
}

struct Json::Reader {
    std::string_view s;
    size_t i = 0;

    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(i));
    }
    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    bool eat(char c) {
        ws();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!eat(c)) fail("unexpected character");
    }
    // Does not skip whitespace itself, since value() does that first; substr clamps at the end, so
    // a short tail just fails to match.
    bool word(std::string_view w) {
        if (s.substr(i, w.size()) != w) return false;
        i += w.size();
        return true;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) fail("bad escape");
            char e = s[i++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (i + 4 > s.size()) fail("bad escape");
                    unsigned code = 0;
                    std::from_chars(s.data() + i, s.data() + i + 4, code, 16);
                    i += 4;
                    // Latin-1 range as one byte, like the rest of the system; others as UTF-8.
                    if (code < 0x100) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        out += static_cast<char>(0xC0 | (code >> 6));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (code >> 12));
                        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default: out += e;
            }
        }
        expect('"');
        return out;
    }
    Json value() {
        ws();
        if (i >= s.size()) fail("unexpected end");
        Json j;
        char c = s[i];
        if (c == '{') {
            ++i;
            j.type_ = Type::Object;
            if (eat('}')) return j;
            do {
                ws();
                std::string key = string();
                expect(':');
                // A repeated key overwrites the earlier value, because this assigns into the map.
                j.object_[key] = value();
            } while (eat(','));
            expect('}');
        } else if (c == '[') {
            ++i;
            j.type_ = Type::Array;
            if (eat(']')) return j;
            do {
                j.array_.push_back(value());
            } while (eat(','));
            expect(']');
        } else if (c == '"') {
            j.type_ = Type::String;
            j.string_ = string();
        } else if (word("true")) {
            j.type_ = Type::Bool;
            j.bool_ = true;
        } else if (word("false")) {
            j.type_ = Type::Bool;
        } else if (word("null")) {
        } else {
            j.type_ = Type::Number;
            size_t start = i;
            while (i < s.size() && std::string_view("+-0123456789.eE").find(s[i]) != std::string_view::npos) ++i;
            auto [p, ec] = std::from_chars(s.data() + start, s.data() + i, j.number_);
            if (ec != std::errc() || p != s.data() + i || start == i) fail("bad number");
        }
        return j;
    }
};

Json Json::parse(std::string_view text) {
    Reader r{text};
    Json j = r.value();
    r.ws();
    // This makes input such as "1 2" or "{}x" fail instead of silently ignoring the rest.
    if (r.i != text.size()) r.fail("trailing text");
    return j;
}

const Json& Json::operator[](const std::string& key) const {
    if (type_ != Type::Object) return kNull;
    auto it = object_.find(key);
    return it == object_.end() ? kNull : it->second;
}

// The int overload turns negative indexes into size(), so they also fall through to kNull here.
const Json& Json::operator[](size_t i) const { return type_ == Type::Array && i < array_.size() ? array_[i] : kNull; }
