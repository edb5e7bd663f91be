/*
 * Look-ups and upkeep for a font's tables: code to glyph index, advances, kerning through a lazily
 * rebuilt index, glyph outline ranges, scaled widths, a size estimate, copying and merging. A
 * merge builds a new outline buffer from both fonts' glyphs, then copies the merged tables into
 * both inputs.
 */
#include "flash/api/text/Font.h"

#include <algorithm>
#include <unordered_set>

#include "flash/util/Int32.h"

namespace flash {

namespace {
// Advance given to a glyph taken from a font without layout into one with layout.
constexpr int DEFAULT_ADVANCE = 500;
}  // namespace

// The tables describe one glyph: code 32, an empty outline range 0..0, advance 0, and one kerning
// entry (0, 0) adjusting by 0.
Font::Font()
    : glyphOffsets{0, 0}, codeTable{32}, advanceTable{0}, kernLeftCodes{0}, kernRightCodes{0}, kernAdjustment{0} {}

int Font::getIndex(int code) const {
    // Most fonts list their codes contiguously from the space: answer those directly.
    long long i = static_cast<long long>(code) - 32 + blankPos;
    if (i >= 0 && i < static_cast<long long>(codeTable.size()) && codeTable[static_cast<size_t>(i)] == code) {
        return static_cast<int>(i);
    }
    auto it = std::find(codeTable.begin(), codeTable.end(), code);
    return it == codeTable.end() ? -1 : static_cast<int>(it - codeTable.begin());
}

int Font::getAdvanceValue(int index) const {
    if (index < 0 || index >= static_cast<int>(advanceTable.size())) return 0;
    return advanceTable[static_cast<size_t>(index)];
}

namespace {
std::uint64_t kerningKey(int left, int right) {
    // Each code fills one 32-bit unsigned half, so negative codes get keys of their own.
    return std::uint64_t{static_cast<std::uint32_t>(left)} << 32 | static_cast<std::uint32_t>(right);
}
}  // namespace

int Font::findKerning(int left, int right) const {
    KerningIndex& k = kerningIndex_;
    // The recorded storage and sizes reveal replaced, resized or reallocated tables; any such
    // change rebuilds the whole index.
    if (!k.valid || k.left != kernLeftCodes.data() || k.right != kernRightCodes.data() ||
        k.adjustment != kernAdjustment.data() || k.sizes[0] != kernLeftCodes.size() ||
        k.sizes[1] != kernRightCodes.size() || k.sizes[2] != kernAdjustment.size()) {
        k.pairs.clear();
        std::fill(std::begin(k.smallPairs), std::end(k.smallPairs), 0);
        // Entries past the shortest of the three tables are ignored.
        size_t n = std::min({kernLeftCodes.size(), kernRightCodes.size(), kernAdjustment.size()});
        k.pairs.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const int l = kernLeftCodes[i], r = kernRightCodes[i];
            // emplace leaves an existing key alone, so a repeated pair keeps its first adjustment.
            k.pairs.emplace(kerningKey(l, r), kernAdjustment[i]);
            if ((l | r) >= 0 && (l | r) < 256) {
                // This is bit l x 256 + r of 65536 bits held in 1024 words. Example: pair (65, 86)
                // sets bit 16726, which is word 261, bit 22.
                const unsigned bit = static_cast<unsigned>(l) << 8 | static_cast<unsigned>(r);
                k.smallPairs[bit >> 6] |= std::uint64_t{1} << (bit & 63);
            }
        }
        k.left = kernLeftCodes.data();
        k.right = kernRightCodes.data();
        k.adjustment = kernAdjustment.data();
        k.sizes[0] = kernLeftCodes.size();
        k.sizes[1] = kernRightCodes.size();
        k.sizes[2] = kernAdjustment.size();
        k.valid = true;
    }
    if (k.pairs.empty()) return 0;
    auto it = k.pairs.find(kerningKey(left, right));
    return it == k.pairs.end() ? 0 : it->second;
}

std::int32_t Font::getFontSize() const {
    std::int64_t size = static_cast<std::int64_t>(fileBuffer.size());
    size += 4 * static_cast<std::int64_t>(codeTable.size() + advanceTable.size() + kernLeftCodes.size() +
                                          kernRightCodes.size() + kernAdjustment.size());
    // A bounds buffer on the outline storage is not counted twice; the sum is capped at INT32_MAX.
    if (boundsBuffer.data() != fileBuffer.data()) size += static_cast<std::int64_t>(boundsBuffer.size());
    return static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
}

void Font::copyTo(Font& other) const {
    if (&other == this) return;
    other.flags = flags;
    other.fontName = fontName;
    other.fileBuffer = fileBuffer;
    other.glyphOffsets = glyphOffsets;
    other.codeTable = codeTable;
    other.blankPos = blankPos;
    other.advanceTable = advanceTable;
    other.ascent = ascent;
    other.descent = descent;
    other.leading = leading;
    other.kernLeftCodes = kernLeftCodes;
    other.kernRightCodes = kernRightCodes;
    other.kernAdjustment = kernAdjustment;
    other.boundsBuffer = boundsBuffer;
    other.boundsOffset = boundsOffset;
    other.boundsLength = boundsLength;
}

std::shared_ptr<Font> Font::copy() const {
    auto f = std::make_shared<Font>();
    copyTo(*f);
    f->optimizedCodeTable = optimizedCodeTable;
    return f;
}

bool Font::isCut(int index) const {
    return index >= 0 && index < static_cast<int>(optimizedCodeTable.size()) &&
           optimizedCodeTable[static_cast<size_t>(index)];
}

std::pair<const std::uint8_t*, int> Font::getGlyph(int index) const {
    // Glyph i needs offsets i and i + 1. Out-of-range or reversed offsets give no bytes rather
    // than a range outside the buffer.
    if (index < 0 || static_cast<size_t>(index) + 1 >= glyphOffsets.size()) return {nullptr, 0};
    int from = glyphOffsets[static_cast<size_t>(index)];
    int to = glyphOffsets[static_cast<size_t>(index) + 1];
    if (from < 0 || to < from || static_cast<size_t>(to) > fileBuffer.size()) return {nullptr, 0};
    return {fileBuffer.data() + from, to - from};
}

void Font::updateBlankPos() {
    auto it = std::find(codeTable.begin(), codeTable.end(), 32);
    // With no space, getIndex's fast path still checks the code it lands on, so 0 only leads to a
    // linear search on a miss.
    blankPos = it == codeTable.end() ? 0 : static_cast<int>(it - codeTable.begin());
}

std::optional<std::int32_t> Font::getScaledWidth(int index, std::int32_t size) const {
    return scaledByHeight(getAdvanceValue(index), size);
}

std::optional<std::int32_t> Font::getScaledEm(std::int32_t size) const { return scaledByHeight(1024, size); }

std::optional<std::int32_t> Font::scaledByHeight(std::int32_t advance, std::int32_t size) const {
    // Example: ascent 900 and descent 124 with advance 512 at size 240 give 512 x 240 / 1024 =
    // 120.
    const std::int32_t height = wrapAdd(ascent, descent);
    if (height == 0) return std::nullopt;
    return wrapDiv(wrapMul(advance, size), height);
}

std::string Font::cacheKey(const std::string& name, bool italic, bool bold) {
    std::string key = name;
    if (italic) key += "%i";
    if (bold) key += "%b";
    return key;
}

std::shared_ptr<Font> Font::mergeFonts(const std::shared_ptr<Font>& a, const std::shared_ptr<Font>& b) {
    // A font with layout is preferred; between equals the one met first (b, the cached one).
    const bool aLayout = a->hasLayout();
    const bool bLayout = b->hasLayout();
    // a is primary only when it alone has layout; otherwise b is.
    const std::shared_ptr<Font>& p = aLayout && !bLayout ? a : b;
    const std::shared_ptr<Font>& q = p == a ? b : a;

    std::unordered_set<int> primaryCodes(p->codeTable.begin(), p->codeTable.end());
    std::vector<int> collected;  // glyph indexes of q
    for (int i = 0; i < q->getGlyphCount(); ++i) {
        int code = q->codeTable[static_cast<size_t>(i)];
        // The set also takes codes collected from q, so a code repeated in q is collected once, at
        // its first index.
        if (primaryCodes.insert(code).second) collected.push_back(i);
    }
    if (collected.empty()) {
        // When q adds no glyph, q takes p's tables and p is returned unchanged.
        p->copyTo(*q);
        return p;
    }

    auto m = std::make_shared<Font>();
    m->fontName = p->fontName;
    m->ascent = p->ascent;
    m->descent = p->descent;
    m->leading = p->leading;
    m->kernLeftCodes = p->kernLeftCodes;
    m->kernRightCodes = p->kernRightCodes;
    m->kernAdjustment = p->kernAdjustment;
    // The flag bits of both fonts are joined, so the result has layout when either input has.
    m->flags = a->flags | b->flags;

    Bytes outlines;
    m->glyphOffsets.clear();
    m->codeTable.clear();
    auto append = [&](const Font& f, int i) {
        // Each glyph's offset is recorded before its bytes are added. A glyph with invalid offsets
        // keeps its code but gets an empty outline.
        m->glyphOffsets.push_back(static_cast<int>(outlines.size()));
        m->codeTable.push_back(f.codeTable[static_cast<size_t>(i)]);
        auto [bytes, len] = f.getGlyph(i);
        if (bytes) outlines.insert(outlines.end(), bytes, bytes + len);
    };
    for (int i = 0; i < p->getGlyphCount(); ++i) append(*p, i);
    for (int i : collected) append(*q, i);
    m->glyphOffsets.push_back(static_cast<int>(outlines.size()));
    m->fileBuffer = SharedBytes::own(std::move(outlines));
    m->updateBlankPos();

    m->advanceTable.clear();
    if (p->hasLayout() || q->hasLayout()) {
        m->advanceTable = p->advanceTable;
        // p's advances are padded with 0 up to its glyph count. Each collected glyph then takes
        // q's advance, or DEFAULT_ADVANCE when q has no layout.
        m->advanceTable.resize(static_cast<size_t>(p->getGlyphCount()), 0);
        for (int i : collected) m->advanceTable.push_back(q->hasLayout() ? q->getAdvanceValue(i) : DEFAULT_ADVANCE);
    }
    // The raw bounds table covers only the glyphs it was read with, so the merged font carries
    // none.
    m->boundsBuffer = SharedBytes();
    m->boundsOffset = 0;
    m->boundsLength = 0;

    // Both inputs get the merged tables and share its outline buffer; their cut tables stay as
    // they were.
    m->copyTo(*p);
    m->copyTo(*q);
    return m;
}

}  // namespace flash
