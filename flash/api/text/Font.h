#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "flash/util/SharedBytes.h"

namespace flash {

// One font's tables: glyph outlines (SWF SHAPE records, kept as bytes and never parsed), the
// character code of each glyph, and the layout tables (advances, ascent, descent, leading,
// kerning) in units of a 1024-unit em. Texts, layouts and text fields refer to Font objects; the
// movie writer gives every Font object its own character id.
//
// The fields are public: the readers, the merge, the writer and the generator's font cutting
// all work on the tables directly.
class Font : public std::enable_shared_from_this<Font> {
public:
    using Bytes = std::vector<std::uint8_t>;

    // DefineFont2 flags byte (low 8 bits) with the language code above it when read from a
    // DefineFont2.
    static constexpr int HAS_LAYOUT = 0x80;
    static constexpr int SHIFT_JIS = 0x40;
    static constexpr int SMALL_TEXT = 0x20;
    static constexpr int ANSI = 0x10;
    static constexpr int WIDE_OFFSETS = 0x08;
    static constexpr int WIDE_CODES = 0x04;
    static constexpr int ITALIC = 0x02;
    static constexpr int BOLD = 0x01;

    // A placeholder font: one space glyph without outline.
    Font();
    virtual ~Font() = default;

    int flags = 0x90;
    std::string fontName;
    // The glyph outlines; glyph i is fileBuffer[glyphOffsets[i], glyphOffsets[i + 1]). A font
    // read from a movie refers to the movie's bytes, which it keeps; a merged or built font has
    // bytes of its own. Shared (never changed) between copies.
    SharedBytes fileBuffer;
    std::vector<int> glyphOffsets;
    std::vector<int> codeTable;
    int blankPos = 0;
    std::vector<int> advanceTable;
    int ascent = 0;
    int descent = 0;
    int leading = 0;
    std::vector<int> kernLeftCodes;
    std::vector<int> kernRightCodes;
    std::vector<int> kernAdjustment;
    // The raw glyph-bounds table of a DefineFont2 with layout (boundsLength bytes from
    // boundsOffset), written back unchanged; empty for merged fonts.
    SharedBytes boundsBuffer;
    int boundsOffset = 0;
    int boundsLength = 0;
    // Set by font cutting: true marks a glyph the movie does not need. Empty when absent.
    std::vector<bool> optimizedCodeTable;

    int getGlyphCount() const { return static_cast<int>(codeTable.size()); }
    bool hasLayout() const { return (flags & HAS_LAYOUT) != 0; }
    bool isItalic() const { return (flags & ITALIC) != 0; }
    bool isBold() const { return (flags & BOLD) != 0; }

    // Glyph index of a character code, or -1.
    int getIndex(int code) const;
    // The advance of a glyph; 0 outside the table.
    int getAdvanceValue(int index) const;
    // The adjustment of the first kerning pair (left, right); 0 when none. Constant time: the
    // pairs are indexed at the first look-up after the kerning tables were replaced, resized
    // or reallocated; code that changes a pair in place calls kerningChanged().
    int getKerning(int left, int right) const {
        const KerningIndex& k = kerningIndex_;
        if (k.valid && k.left == kernLeftCodes.data() && k.right == kernRightCodes.data() &&
            k.adjustment == kernAdjustment.data() && k.sizes[0] == kernLeftCodes.size() &&
            k.sizes[1] == kernRightCodes.size() && k.sizes[2] == kernAdjustment.size()) {
            // Most character pairs have no kerning: one bit says so for codes below 256.
            if ((left | right) >= 0 && (left | right) < 256) {
                const unsigned bit = static_cast<unsigned>(left) << 8 | static_cast<unsigned>(right);
                if (!(k.smallPairs[bit >> 6] >> (bit & 63) & 1)) return 0;
            }
            if (k.pairs.empty()) return 0;
        }
        return findKerning(left, right);
    }
    void kerningChanged() { kerningIndex_.valid = false; }
    // Memory estimate for the font cache's budget.
    std::int32_t getFontSize() const;
    // Every field but the cut table into other; the outline and bounds buffers are shared.
    void copyTo(Font& other) const;
    // A new font with the same tables (and the same cut table).
    std::shared_ptr<Font> copy() const;
    // Whether glyph i is marked as not needed by font cutting.
    bool isCut(int index) const;
    // The outline bytes of glyph i; empty when the offsets do not describe a range in the buffer.
    std::pair<const std::uint8_t*, int> getGlyph(int index) const;

    // The first index whose code is 32, or 0.
    void updateBlankPos();

    // Width of glyph `index` at a font size, as advance x size / (ascent + descent) in 32-bit
    // integer arithmetic (truncating); none when ascent + descent is 0, which no division may
    // meet.
    std::optional<std::int32_t> getScaledWidth(int index, std::int32_t size) const;
    // The same measure of an advance of a whole em (1024 units), by which players lay letters
    // out: a width over it is the advance as a share of the font size, whatever the font's height.
    std::optional<std::int32_t> getScaledEm(std::int32_t size) const;

    // The font cache key: name, then "%i" when italic, then "%b" when bold.
    static std::string cacheKey(const std::string& name, bool italic, bool bold);
    std::string cacheKey() const { return cacheKey(fontName, isItalic(), isBold()); }

    // One name and style yield one growing font: the glyphs of the other font that the primary
    // one lacks are appended (see the .cpp for which font is primary). Both fonts are given the
    // merged tables; the result is the merged (or primary) font.
    static std::shared_ptr<Font> mergeFonts(const std::shared_ptr<Font>& a, const std::shared_ptr<Font>& b);

private:
    // The kerning tables the index was made from (storage and length), and the index: the
    // first adjustment of each (left, right) pair.
    struct KerningIndex {
        bool valid = false;
        const int* left = nullptr;
        const int* right = nullptr;
        const int* adjustment = nullptr;
        std::size_t sizes[3] = {};
        std::unordered_map<std::uint64_t, int> pairs;
        // One bit per (left, right) pair of codes below 256: set when the pair is listed.
        std::uint64_t smallPairs[1024] = {};
    };
    int findKerning(int left, int right) const;
    std::optional<std::int32_t> scaledByHeight(std::int32_t advance, std::int32_t size) const;
    mutable KerningIndex kerningIndex_;
};

}  // namespace flash
