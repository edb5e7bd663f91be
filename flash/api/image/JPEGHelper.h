#pragma once

#include <cstdint>
#include <optional>

namespace flash {

// What a scan of a JPEG stream's markers finds before its image data.
struct JPEGInfo {
    int type = 0;  // 1 until a start-of-frame marker is met, then 0
    int width = 0;
    int height = 0;
    int num_comps = 0;
};

class JPEGHelper {
public:
    // Scans buf[start, end) from its SOI marker to the first start-of-frame marker (or EOI).
    // None when the data does not begin with FF D8. A marker or frame header that would reach
    // beyond `end` raises QEException "readPastEnd".
    static std::optional<JPEGInfo> getInfo(const uint8_t* buf, int start, int end);
};

}  // namespace flash
