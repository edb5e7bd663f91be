/*
 * Turns a picture into the bytes of a one-frame GIF89a file. gifBytes maps each pixel to a palette
 * index and lays out the header, global colour table, transparency extension and image descriptor.
 * The index stream goes through lzw, which hands each code to a BitWriter that packs codes of
 * changing width into bytes, lowest bit first. gifBytes then splits the packed data into the
 * length-prefixed sub-blocks GIF requires.
 */
#include "gifwriter.h"

#include <unordered_map>
#include <vector>

namespace {

class BitWriter {
public:
    void write(unsigned code, int bits) {
        // New bits go above those already held. Fewer than 8 bits are left over after each call,
        // and codes are at most 12 bits wide, so the 32-bit accumulator cannot overflow.
        accumulator |= static_cast<uint32_t>(code) << used;
        used += bits;
        while (used >= 8) {
            bytes.push_back(static_cast<char>(accumulator & 0xFF));
            accumulator >>= 8;
            used -= 8;
        }
    }
    QByteArray finish() {
        // The last partial byte is padded with zero bits.
        if (used > 0) bytes.push_back(static_cast<char>(accumulator & 0xFF));
        return bytes;
    }

private:
    QByteArray bytes;
    uint32_t accumulator = 0;
    int used = 0;
};

// Variable-length LZW as GIF wants it: a clear code first, code width growing with the table,
// a fresh table once code 4095 is given out.
QByteArray lzw(const std::vector<uint8_t>& pixels, int minCodeSize) {
    const unsigned clear = 1u << minCodeSize, end = clear + 1;
    BitWriter out;
    int codeSize = minCodeSize + 1;
    unsigned next = end + 1;
    std::unordered_map<uint32_t, unsigned> table;
    out.write(clear, codeSize);
    // Needs at least one pixel; gifBytes always passes width × height pixels of a non-null image.
    unsigned prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        // A prefix code (at most 12 bits) followed by a pixel byte gives one key per pair.
        const uint32_t key = (prefix << 8) | pixels[i];
        if (auto it = table.find(key); it != table.end()) {
            prefix = it->second;
            continue;
        }
        out.write(prefix, codeSize);
        const unsigned assigned = next++;
        table.emplace(key, assigned);
        // Example with minCodeSize 2: clear is 4, end is 5, codes start at 6 with width 3, and
        // assigning code 8 widens later codes to 4 bits.
        if (assigned >= (1u << codeSize) && codeSize < 12) ++codeSize;
        // 4095 is the largest 12-bit code. The clear code is written at the current width, and
        // then the table starts over.
        if (assigned == 4095) {
            out.write(clear, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            next = end + 1;
        }
        // The unmatched pixel starts the next string.
        prefix = pixels[i];
    }
    // Flushes the last pending string, then writes the end code at the same width.
    out.write(prefix, codeSize);
    out.write(end, codeSize);
    return out.finish();
}

// GIF stores 16-bit fields low byte first.
void le16(QByteArray& b, int v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

QByteArray gifBytes(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Width and height must fit the 16-bit fields of the header.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF) return {};
    // Index 0 is the transparent colour.
    std::vector<QRgb> palette{qRgb(255, 255, 255)};
    std::unordered_map<QRgb, uint8_t> index;
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128) {
                pixels.push_back(0);
                continue;
            }
            // Alpha is forced to 255, so pixels of the same colour at different opacities share
            // one entry.
            const QRgb rgb = p | 0xFF000000u;
            auto it = index.find(rgb);
            if (it == index.end()) {
                // Index 0 is taken, which leaves room for 255 colours. A 256th colour fails the
                // whole image.
                if (palette.size() == 256) return {};
                it = index.emplace(rgb, static_cast<uint8_t>(palette.size())).first;
                palette.push_back(rgb);
            }
            pixels.push_back(it->second);
        }
    }
    // Finds the smallest power of two that holds the palette, at least 2. For example, 5 entries
    // give bits 3, and the palette is padded to 8 with black.
    int bits = 1;
    while ((1u << bits) < palette.size()) ++bits;
    palette.resize(1u << bits, qRgb(0, 0, 0));

    QByteArray gif("GIF89a");
    le16(gif, image.width());
    le16(gif, image.height());
    // 0x80 marks a global colour table, 7 << 4 declares 8 bits per primary, and bits - 1 encodes a
    // table of 2^bits entries.
    gif.push_back(static_cast<char>(0x80 | (7 << 4) | (bits - 1)));
    gif.push_back('\0');  // background colour index
    gif.push_back('\0');  // no aspect ratio
    for (QRgb c : palette) {
        gif.push_back(static_cast<char>(qRed(c)));
        gif.push_back(static_cast<char>(qGreen(c)));
        gif.push_back(static_cast<char>(qBlue(c)));
    }
    // Graphic control extension: transparent index 0.
    gif.append("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
    // Image descriptor: origin 0,0, the full size, no local table, not interlaced.
    gif.push_back('\x2C');
    le16(gif, 0);
    le16(gif, 0);
    le16(gif, image.width());
    le16(gif, image.height());
    gif.push_back('\0');
    // GIF's LZW minimum code size is at least 2, so a 2-entry palette still uses 2.
    const int minCodeSize = bits < 2 ? 2 : bits;
    gif.push_back(static_cast<char>(minCodeSize));
    const QByteArray data = lzw(pixels, minCodeSize);
    // Sub-blocks of at most 255 bytes, each preceded by its length.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.push_back(static_cast<char>(block.size()));
        gif.append(block);
    }
    // A zero-length block ends the image data, and 0x3B ends the file.
    gif.push_back('\0');
    gif.push_back('\x3B');
    return gif;
}
