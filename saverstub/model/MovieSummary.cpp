#include "saverstub/model/MovieSummary.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "flash/api/TagCode.h"
#include "flash/parser/MovieHeader.h"

namespace saverstub {

namespace {

// The first bytes of the whole movie are all a summary reads: the header and the tags before
// the first frame, where a movie sets its background.
constexpr size_t kHeadBytes = 64 * 1024;

unsigned u8(std::span<const std::uint8_t> d, size_t at) { return d[at]; }
unsigned u16(std::span<const std::uint8_t> d, size_t at) { return u8(d, at) | u8(d, at + 1) << 8; }

}  // namespace

MovieSummary readMovieSummary(std::string_view swf) {
    MovieSummary m;
    std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(swf.data()), swf.size());
    // A compressed movie is read as far as its head inflates; a stream cut short or damaged gives
    // what inflated before the fault.
    std::vector<std::uint8_t> inflated;
    if (const auto fixed = flash::MovieHeader::readFixed(plain); fixed && fixed->compressed) {
        inflated = flash::MovieHeader::inflatedHead(plain, kHeadBytes);
        plain = inflated;
    }
    const std::optional<flash::MovieHeader> header = flash::MovieHeader::read(plain);
    if (!header) return m;
    const flash::Rect& frame = header->frameSize;
    m.version = header->version;
    m.width = static_cast<int>((std::int64_t{frame.getXMax()} - frame.getXMin()) / 20);
    m.height = static_cast<int>((std::int64_t{frame.getYMax()} - frame.getYMin()) / 20);
    m.frameRate = header->frameRate / 256.0;
    m.frameCount = header->frameCount;
    m.valid = true;
    // Tags up to the first ShowFrame or End: the background colour is set before anything shows.
    size_t at = static_cast<size_t>(header->timelineStart) + 2;
    while (at + 2 <= plain.size()) {
        const unsigned head = u16(plain, at);
        at += 2;
        size_t length = head & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > plain.size()) break;
            length = u16(plain, at) | static_cast<size_t>(u16(plain, at + 2)) << 16;
            at += 4;
        }
        const unsigned code = head >> 6;
        if (code == flash::TAG_END || code == flash::TAG_SHOW_FRAME || length > plain.size() - at) break;
        if (code == flash::TAG_SET_BACKGROUND_COLOR && length >= 3) {
            m.hasBackground = true;
            m.background = u8(plain, at) << 16 | u8(plain, at + 1) << 8 | u8(plain, at + 2);
            break;
        }
        at += length;
    }
    return m;
}

}  // namespace saverstub
