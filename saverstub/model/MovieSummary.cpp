#include "saverstub/model/MovieSummary.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "flash/api/TagCode.h"

namespace saverstub {

namespace {

// The first bytes of the whole movie are all a summary reads: the header and the tags before
// the first frame, where a movie sets its background.
constexpr size_t kHeadBytes = 64 * 1024;

class BitReader {
public:
    explicit BitReader(std::string_view data, size_t at) : data(data), bytePos(at) {}
    bool bits(int n, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < n; ++i) {
            if (bytePos >= data.size()) return false;
            const unsigned bit = (static_cast<unsigned char>(data[bytePos]) >> (7 - bitPos)) & 1u;
            value = value << 1 | bit;
            if (++bitPos == 8) bitPos = 0, ++bytePos;
        }
        return true;
    }
    size_t nextByte() const { return bitPos == 0 ? bytePos : bytePos + 1; }

private:
    std::string_view data;
    size_t bytePos;
    int bitPos = 0;
};

std::int32_t signExtend(std::uint32_t v, int n) {
    if (n == 0) return 0;
    const std::uint32_t sign = 1u << (n - 1);
    return static_cast<std::int32_t>((v ^ sign) - sign);
}

unsigned u8(std::string_view d, size_t at) { return static_cast<unsigned char>(d[at]); }
unsigned u16(std::string_view d, size_t at) { return u8(d, at) | u8(d, at + 1) << 8; }

// A compressed movie ("CWS") as the uncompressed one ("FWS") begins: its 8-byte header, then as
// much of the inflated rest as the head needs. A stream cut short or damaged gives what inflated
// before it, which the summary then reads as far as it goes.
std::string inflatedHead(std::string_view swf) {
    std::string out(swf.substr(0, 8));
    out[0] = 'F';
    out.resize(kHeadBytes);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(swf.data() + 8));
    z.avail_in = static_cast<uInt>(std::min<size_t>(swf.size() - 8, UINT32_MAX));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + 8);
    z.avail_out = static_cast<uInt>(kHeadBytes - 8);
    inflate(&z, Z_SYNC_FLUSH);
    out.resize(8 + z.total_out);
    inflateEnd(&z);
    return out;
}

MovieSummary summaryOf(std::string_view swf) {
    MovieSummary m;
    if (swf.size() < 9 || swf.substr(0, 3) != "FWS") return m;
    m.version = static_cast<int>(u8(swf, 3));
    BitReader r(swf, 8);
    std::uint32_t nbits = 0;
    std::uint32_t v[4] = {};
    if (!r.bits(5, nbits)) return m;
    for (std::uint32_t& x : v)
        if (!r.bits(static_cast<int>(nbits), x)) return m;
    const std::int64_t xmin = signExtend(v[0], static_cast<int>(nbits)),
                       xmax = signExtend(v[1], static_cast<int>(nbits));
    const std::int64_t ymin = signExtend(v[2], static_cast<int>(nbits)),
                       ymax = signExtend(v[3], static_cast<int>(nbits));
    size_t at = r.nextByte();
    if (at + 4 > swf.size()) return m;
    m.width = static_cast<int>((xmax - xmin) / 20);
    m.height = static_cast<int>((ymax - ymin) / 20);
    m.frameRate = u16(swf, at) / 256.0;
    m.frameCount = static_cast<int>(u16(swf, at + 2));
    at += 4;
    m.valid = true;
    // Tags up to the first ShowFrame or End: the background colour is set before anything shows.
    while (at + 2 <= swf.size()) {
        const unsigned head = u16(swf, at);
        at += 2;
        size_t length = head & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > swf.size()) break;
            length = u16(swf, at) | static_cast<size_t>(u16(swf, at + 2)) << 16;
            at += 4;
        }
        const unsigned code = head >> 6;
        if (code == flash::TAG_END || code == flash::TAG_SHOW_FRAME || length > swf.size() - at) break;
        if (code == flash::TAG_SET_BACKGROUND_COLOR && length >= 3) {
            m.hasBackground = true;
            m.background = u8(swf, at) << 16 | u8(swf, at + 1) << 8 | u8(swf, at + 2);
            break;
        }
        at += length;
    }
    return m;
}

}  // namespace

MovieSummary readMovieSummary(std::string_view swf) {
    if (swf.size() > 8 && swf.substr(0, 3) == "CWS") return summaryOf(inflatedHead(swf));
    return summaryOf(swf);
}

}  // namespace saverstub
