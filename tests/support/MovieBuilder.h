#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "SwfCheck.h"

// Hand-built SWF tags for tests, seeds and benchmarks: each body is spelled out byte by byte so a
// test states exactly what the reader is given.
namespace velumo_test {

using Bytes = std::vector<uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes u8(int v) { return {static_cast<uint8_t>(v)}; }
inline Bytes u16(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes u32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
inline Bytes strz(const std::string& s) {
    Bytes out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

// Records with fixed encodings.
inline Bytes identityMatrix() { return {0x00}; }            // no scale, no rotate, 0 translate bits
inline Bytes rect20() { return {0x30, 0x0A, 0x00, 0xA0}; }  // 6 bits: 0, 20, 0, 20
inline Bytes redAddCXForm() { return {0x89, 0x00}; }        // add terms only, 2 bits: +1, 0, 0

class TagList {
public:
    TagList& tag(int code, const Bytes& body, bool longForm = false) {
        int len = static_cast<int>(body.size());
        if (longForm || len >= 63) {
            append(u16(code << 6 | 0x3F));
            append(u32(static_cast<uint32_t>(len)));
        } else {
            append(u16(code << 6 | len));
        }
        append(body);
        return *this;
    }
    TagList& showFrame() { return tag(1, {}); }
    TagList& end() { return tag(0, {}); }

    // --- common tags
    // DefineShape: one solid red fill, no edges.
    TagList& shape(int id) {
        return tag(2, cat({u16(id), rect20(), {0x01, 0x00, 0xFF, 0x00, 0x00}, {0x00, 0x10, 0x00}}));
    }
    // DefineFont2 "Arial" with one empty glyph for "A", no layout.
    TagList& font2(int id) {
        return tag(48, cat({u16(id),
                            {0x00, 0x00},
                            u8(5),
                            Bytes{'A', 'r', 'i', 'a', 'l'},
                            u16(1),
                            u16(4),
                            u16(6),
                            {0x10, 0x00},
                            {'A'}}));
    }
    // DefineText with one "A" in the font.
    TagList& text(int id, int fontId) {
        return tag(11, cat({u16(id),
                            rect20(),
                            identityMatrix(),
                            {0x01, 0x08},
                            {0x8C},
                            u16(fontId),
                            {0x00, 0x00, 0x00},
                            u16(240),
                            {0x01, 0x00, 0x00},
                            {0x00}}));
    }
    // GeneratorText completing template text `id`: font and height 240, then one run.
    TagList& genText(int id, int fontId, const std::string& run) {
        Bytes body = cat({u16(id), rect20(), {0x81}, u16(fontId), {0x82}, u16(240), u8(static_cast<int>(run.size()))});
        for (unsigned char c : run) body = cat({body, u16(c)});
        body.push_back(0);
        return tag(42, body);
    }
    // TemplateCommand with the given flags and command string (flag 0x04 adds two unused words).
    TagList& command(int flags, const std::string& s) {
        return tag(49, cat({u8(flags), u8(0), u16(0), (flags & 0x04) ? u32(0) : Bytes{}, strz(s)}));
    }
    TagList& place(int id, int depth) { return tag(4, cat({u16(id), u16(depth), identityMatrix()})); }
    TagList& placeWithCXForm(int id, int depth) {
        return tag(4, cat({u16(id), u16(depth), identityMatrix(), redAddCXForm()}));
    }
    TagList& place2(int id, int depth, const std::string& name) {
        return tag(26, cat({u8(0x26), u16(depth), u16(id), identityMatrix(), strz(name)}));
    }
    TagList& remove2(int depth) { return tag(28, u16(depth)); }
    // push "x", play, end
    TagList& doAction() { return tag(12, {0x96, 0x03, 0x00, 0x00, 'x', 0x00, 0x06, 0x00}); }
    TagList& label(const std::string& name) { return tag(43, strz(name)); }
    TagList& background(int r, int g, int b) {
        return tag(9, {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    }
    TagList& sprite(int id, int frames, const TagList& inner) {
        return tag(39, cat({u16(id), u16(frames), inner.bytes()}));
    }
    TagList& nameCharacter(int id, const std::string& name) { return tag(40, cat({u16(id), strz(name)})); }
    TagList& templateMarker() { return tag(51, {}); }
    TagList& exportAsset(int id, const std::string& name) { return tag(56, cat({u16(1), u16(id), strz(name)})); }

    TagList& append(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }
    // An uncompressed movie (550 x 400, 12 fps) around the tags.
    Bytes movie(int frameCount, int version = 6) const { return SwfCheck::wrapTags(bytes_, frameCount, version); }

private:
    Bytes bytes_;
};

}  // namespace velumo_test
