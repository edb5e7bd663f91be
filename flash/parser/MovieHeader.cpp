/*
 * Reads and writes a movie's header. readFixed checks the eight fixed bytes, read adds the frame
 * record of uncompressed bytes, and inflatedHead turns a compressed movie's start into bytes that
 * read accepts. write leaves four bytes for the file length, which finish fills in, so finish must
 * follow the whole movie.
 */
#include "flash/parser/MovieHeader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "flash/util/FlashBuffer.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace flash {

std::optional<MovieHeader> MovieHeader::readFixed(std::span<const uint8_t> movie) {
    if (movie.size() < kFixedSize || movie[1] != 'W' || movie[2] != 'S') return std::nullopt;
    if (movie[0] != 'F' && movie[0] != 'C') return std::nullopt;
    MovieHeader h;
    h.compressed = movie[0] == 'C';
    h.version = movie[3];
    // The length is little-endian: bytes 10 02 00 00 give 0x210, or 528.
    h.fileLength = movie[4] | (uint32_t{movie[5]} << 8) | (uint32_t{movie[6]} << 16) | (uint32_t{movie[7]} << 24);
    return h;
}

void MovieHeader::readFrame(FlashBuffer& plain) {
    frameSize = Rect::parse(plain);
    frameRate = plain.getUWord();
    timelineStart = plain.getPos();
    frameCount = plain.getUWord();
}

std::optional<MovieHeader> MovieHeader::read(std::span<const uint8_t> plain) {
    std::optional<MovieHeader> h = readFixed(plain);
    if (!h || h->compressed) return std::nullopt;
    try {
        // The frame record needs at most kMaxSize bytes; a record cut short throws, and the catch
        // turns that into nullopt.
        FlashBuffer bytes(plain.first(std::min<size_t>(plain.size(), kMaxSize)));
        bytes.setPos(kFixedSize);
        h->readFrame(bytes);
    } catch (const QEException&) {
        return std::nullopt;
    }
    return h;
}

std::vector<uint8_t> MovieHeader::inflatedHead(std::span<const uint8_t> movie, size_t head) {
    if (movie.size() < kFixedSize || head < kFixedSize) return {};
    std::vector<uint8_t> out(head);
    std::copy_n(movie.begin(), kFixedSize, out.begin());
    // The copy is marked uncompressed so that read, which refuses "CWS", takes it.
    out[0] = 'F';
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(movie.data() + kFixedSize);
    z.avail_in = static_cast<uInt>(std::min<size_t>(movie.size() - kFixedSize, UINT_MAX));
    z.next_out = out.data() + kFixedSize;
    z.avail_out = static_cast<uInt>(std::min<size_t>(head - kFixedSize, UINT_MAX));
    // Inflation stops once the output is full; its return is not checked, and total_out counts
    // what did inflate.
    inflate(&z, Z_SYNC_FLUSH);
    out.resize(kFixedSize + z.total_out);
    inflateEnd(&z);
    return out;
}

void MovieHeader::write(FlashOutput& fob, int version, const Rect& frameSize, int frameRate) {
    fob.writeByte('F');
    fob.writeByte('W');
    fob.writeByte('S');
    fob.writeByte(version);
    fob.setVersion(version);
    // Room for the file length, which finish writes at offset 4.
    fob.skip(4);
    frameSize.write(static_cast<FlashBuffer&>(fob));
    fob.writeWord(frameRate);
}

void MovieHeader::finish(FlashOutput& fob) {
    // The length is written as a signed 32-bit word, so a larger movie is refused.
    if (fob.movieSize() > INT32_MAX) throwBadValue("movie length", fob.movieSize());
    fob.writeDWordAt(static_cast<int>(fob.movieSize()), 4);
}

}  // namespace flash
