/*
 * Holds a tag's raw bytes either in shared memory or as a spill-file piece, and writes them back
 * unchanged. span() reads a spilled slice back once and caches it in the mutable bytes. write()
 * copies from the file or passes the piece on, and UnparsedTag reads its code from the first two
 * bytes.
 */
#include "flash/parser/UnparsedTag.h"

#include <sstream>

#include "flash/util/FlashOutput.h"
#include "flash/util/IOException.h"

namespace flash {

std::span<const uint8_t> DataMarker::span() const {
    // A size mismatch means the slice has not been read back yet; once it is cached, isSpilled()
    // turns false.
    if (spilled && bytes.size() != spilled->size) {
        std::vector<uint8_t> back(spilled->size);
        spilled->read(0, back);
        bytes = own(std::move(back));
    }
    return bytes.span();
}

void DataMarker::write(FlashBuffer& fob) const {
    if (isSpilled()) {
        if (auto* out = dynamic_cast<FlashOutput*>(&fob); out && out->keepsPieces()) {
            out->writePiece(*spilled);
            return;
        }
        // Straight from the file into the buffer, without holding the slice a second time.
        const int n = size();
        // Reserve n bytes, fill them from the file, then commit them with wrote(n).
        uint8_t* to = fob.room(n);
        spilled->read(0, std::span<uint8_t>(to, static_cast<size_t>(n)));
        fob.wrote(n);
        return;
    }
    fob.writeArray(bytes.span());
}

std::unique_ptr<std::istream> DataMarker::getInputStream() const {
    const auto b = span();
    return std::make_unique<std::istringstream>(std::string(b.begin(), b.end()));
}

bool DataMarker::spill(SpillFile& file, size_t least) {
    if (spilled || bytes.size() < least) return false;
    try {
        spilled = file.put(bytes.span());
    } catch (const IOException&) {
        return false;
    }
    // Memory is dropped only after put succeeded.
    bytes = SharedBytes();
    return true;
}

int UnparsedTag::getTag() const {
    const auto b = marker.span();
    // The header is little-endian with the code in the upper 10 bits: bytes 0x81 0x02 give 0x0281
    // >> 6 = 10.
    return b.size() < 2 ? -1 : (b[0] | (b[1] << 8)) >> 6;
}

void UnparsedTag::write(FlashOutput& fob) { marker.write(fob); }

void FixedTag::write(FlashOutput& fob) { fob.writeTag(code, 0); }

}  // namespace flash
