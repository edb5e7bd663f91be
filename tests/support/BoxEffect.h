#pragma once
// A small effect whose generated movie has known pixels: a red box (100..220, 50..150) on a
// 320 by 200 stage of colour 336699, for tests that look at the movie played for real.

#include <cstdint>
#include <string>
#include <utility>

#include "support/MovieBuilder.h"

namespace velumo_test {

constexpr uint32_t kBoxBackground = 0x336699, kBox = 0xFF0000;

// Bits for the shape records, most significant first.
struct BitWriter {
    Bytes out;
    int used = 0;
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (used % 8 == 0) out.push_back(0);
            if ((value >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
            ++used;
        }
    }
    void align() { used = (used + 7) / 8 * 8; }
};

// DefineShape: a red box from (x0, y0) to (x1, y1), in pixels.
inline Bytes boxShape(int id, int x0, int y0, int x1, int y1) {
    const int t = 20;
    BitWriter b;
    b.put(16, 5);
    for (int v : {x0 * t, x1 * t, y0 * t, y1 * t}) b.put(static_cast<uint32_t>(v) & 0xFFFF, 16);
    b.align();
    for (int v : {1, 0x00, 0xFF, 0x00, 0x00, 0}) b.put(static_cast<uint32_t>(v), 8);  // one red fill, no lines
    b.put(1, 4);
    b.put(0, 4);
    b.put(0, 1);
    b.put(0b00101, 5);  // fill style 1, move to
    b.put(16, 5);
    b.put(static_cast<uint32_t>(x0 * t) & 0xFFFF, 16);
    b.put(static_cast<uint32_t>(y0 * t) & 0xFFFF, 16);
    b.put(1, 1);
    const int w = (x1 - x0) * t, h = (y1 - y0) * t;
    for (auto [vertical, d] : {std::pair{0, w}, {1, h}, {0, -w}, {1, -h}}) {
        b.put(0b11, 2);
        b.put(14, 4);  // 16 bits
        b.put(0, 1);
        b.put(static_cast<uint32_t>(vertical), 1);
        b.put(static_cast<uint32_t>(d) & 0xFFFF, 16);
    }
    b.put(0, 6);
    b.align();
    return cat({u16(id), b.out});
}

// An effect template like the shipped ones, with the box on its stage.
inline Bytes boxEffectTemplate() {
    TagList clip;
    clip.showFrame().end();
    return TagList()
        .templateMarker()
        .sprite(1, 1, clip)
        .place2(1, 1, "moviearea")
        .tag(2, boxShape(3, 100, 50, 220, 150), true)
        .place(3, 3)
        .showFrame()
        .end()
        .movie(1, 5);
}

inline const std::string kBoxEffectData =
    "<APPLETINFO>\r\nappletname=effect\r\napplettype=FLASH\r\nappletfilename=effect1.swf\r\n</APPLETINFO>\r\n"
    "<ACTIONSCRIPT>\r\nwidth=320\r\nheight=200\r\n</ACTIONSCRIPT>\r\n"
    "<HTML>\r\nwidth=320\r\nheight=200\r\nbackgroundcolor=336699\r\n</HTML>\r\n"
    "<GENERATED>\r\nwidth=320\r\nheight=200\r\n</GENERATED>\r\n";

}  // namespace velumo_test
