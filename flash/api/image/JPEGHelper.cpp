/*
 * Reads the header of an in-memory JPEG stream: from its SOI marker, segments are skipped by their
 * length words until a start-of-frame header yields the size and component count. Checked reads
 * report overruns as exceptions.
 */
#include "flash/api/image/JPEGHelper.h"

#include "flash/util/FlashBuffer.h"

namespace flash {

namespace {

// C4, C8 and CC fall in the SOF range but are not frame headers.
bool isStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<JPEGInfo> JPEGHelper::getInfo(const uint8_t* buf, int start, int end) {
    if (end - start < 2 || buf[start] != 0xFF || buf[start + 1] != 0xD8) return std::nullopt;
    // Every read below must lie before end.
    auto need = [&](int pos, int count) {
        if (pos > end - count) throwReadPastEnd(pos - start, count, end - start);
    };
    auto word = [&](int pos) {
        need(pos, 2);
        return (buf[pos] << 8) | buf[pos + 1];
    };
    JPEGInfo info;
    info.type = 1;
    int pos = start + 2;
    while (pos < end) {
        // Bytes outside a marker are stepped over one at a time.
        if (buf[pos] != 0xFF) {
            ++pos;
            continue;
        }
        need(pos, 2);
        int marker = buf[pos + 1];
        if (isStartOfFrame(marker)) {
            need(pos, 10);
            info.type = 0;
            // Marker, length and precision occupy pos to pos+4, so height follows.
            info.height = word(pos + 5);
            info.width = word(pos + 7);
            info.num_comps = buf[pos + 9];
            break;
        }
        if (marker == 0xD9) break;
        // The length includes its own two bytes; with pos 100, len 8, end 110, the next marker
        // would sit at end, so the scan stops.
        int len = word(pos + 2);
        // A segment running past the end ends the scan like the end itself.
        if (len + 2 >= end - pos) break;
        pos += len + 2;
    }
    return info;
}

}  // namespace flash
