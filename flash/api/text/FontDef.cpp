#include "flash/api/text/FontDef.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <unordered_map>

#include "flash/api/Rect.h"
#include "flash/api/text/TextBlock.h"
#include "flash/api/FlashFile.h"
#include "flash/cache/FontCache.h"
#include "flash/log/Log.h"
#include "flash/parser/Parser.h"
#include "flash/util/CodePage.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// Outline written for a glyph whose bytes are missing: a shape with one fill bit and no records.
constexpr std::uint8_t EMPTY_GLYPH[] = {0x10, 0x00};

// DefineFontInfo flags to DefineFont2 flags.
int infoToFontFlags(int info) {
    int f = 0;
    if (info & 0x20) f |= Font::SMALL_TEXT;
    if (info & 0x10) f |= Font::SHIFT_JIS;
    if (info & 0x08) f |= Font::ANSI;
    if (info & 0x04) f |= Font::ITALIC;
    if (info & 0x02) f |= Font::BOLD;
    if (info & 0x01) f |= Font::WIDE_CODES;
    return f;
}

// Texts hold one byte per character in the movies' code page, and fonts in memory carry their
// glyphs under those bytes. A font tag carries Unicode codes instead where the two differ (the
// euro sign, typographic quotes and dashes of 0x80..0x9F): the player looks a field's characters
// up by their Unicode code. Codes the code page lacks stay as they are.
int codeInMemory(int wire) {
    if (wire <= 0xFF) return wire;
    const std::optional<unsigned char> byte = codepage::fromUnicode(static_cast<char32_t>(wire));
    return byte ? *byte : wire;
}
int codeOnWire(int code) {
    return code >= 0 && code <= 0xFF ? static_cast<int>(codepage::toUnicode(static_cast<unsigned char>(code))) : code;
}

std::vector<int> readCodeTable(Parser& p, int n, bool wide) {
    std::vector<int> codes(static_cast<size_t>(n));
    for (auto& c : codes) c = codeInMemory(wide ? p.getUWord() : p.getUByte());
    return codes;
}

// Glyph offsets (absolute positions in the parser) must run forwards inside the tag being read.
// The font keeps them as they are, over the bytes being read: outlines are neither parsed nor
// copied, and writing copies each one straight from there.
void takeOutlines(Parser& p, Font& font, std::vector<int> offsets) {
    int prev = offsets.front();
    for (int o : offsets) {
        if (o > p.getSize()) throwReadPastEnd(prev, o - prev, p.getSize());
        if (o < prev) throwBadValue("glyph offset", o);
        prev = o;
    }
    font.fileBuffer = p.shareInput();
    font.glyphOffsets = std::move(offsets);
}

// Merges a font just read with the cached font of its key and leaves the result in the cache.
// The cache keeps its own snapshot: a font handed to a movie may be cut for that movie alone.
std::shared_ptr<Font> mergeWithCache(const std::string& key, std::shared_ptr<Font> font,
                                     const std::shared_ptr<const Font>& cached) {
    if (cached) {
        font = Font::mergeFonts(font, cached->copy());
        FontCache::removeFont(key);
    }
    auto snapshot = font->copy();
    snapshot->optimizedCodeTable.clear();
    FontCache::addFont(key, snapshot, snapshot->getFontSize());
    return font;
}

// The font of the first font definition of a movie, or null.
std::shared_ptr<Font> firstFont(const FlashFile& file) {
    for (const auto& d : file.definitions()) {
        if (auto fd = std::dynamic_pointer_cast<FontDef>(d)) return fd->getFont();
    }
    return nullptr;
}

}  // namespace

FontDef::FontDef(std::shared_ptr<Font> f, int id) : font(std::move(f)) {
    if (!font) throw QEException("missingDefinition");
    this->id = id;
}

int FontDef::getCodeAt(int index) const {
    const std::vector<int>& codes = readCodes.empty() ? font->codeTable : readCodes;
    if (index < 0 || index >= static_cast<int>(codes.size())) {
        throw QEException("indexOutOfRange", std::to_string(index) + " >= " + std::to_string(codes.size()));
    }
    return codes[static_cast<size_t>(index)];
}

void FontDef::addTextBlock(TextBlock* block) {
    if (block != nullptr) textBlocks.addElement(block);
}

std::shared_ptr<FontDef> FontDef::parse(Parser& p) {
    int id = p.getUWord();
    auto font = std::make_shared<Font>();
    font->flags = Font::ANSI;
    int start = p.getPos();
    int first = p.getUWord();
    int n = first / 2;
    std::vector<int> offsets(static_cast<size_t>(n) + 1);
    offsets[0] = start + first;
    for (int i = 1; i < n; ++i) offsets[static_cast<size_t>(i)] = start + p.getUWord();
    // The last glyph ends with the tag.
    offsets[static_cast<size_t>(n)] = p.getSize();
    if (n == 0) offsets[0] = p.getSize();
    takeOutlines(p, *font, std::move(offsets));
    p.skipRest();
    auto def = std::make_shared<FontDef>(font, id);
    def->writeLayout = true;
    return def;
}

void FontDef::parseInfo(Parser& p) {
    int id = p.getUWord();
    auto def = p.getDef(id);
    if (!def) throw QEException("undefinedCharacter", QEException::Parameters{"DefineFontInfo", std::to_string(id)});
    auto fd = std::dynamic_pointer_cast<FontDef>(def);
    if (!fd) throw QEException("wrongCharacter", QEException::Parameters{"DefineFontInfo", std::to_string(id), "font"});
    std::string name = p.getString(p.getUByte());
    int infoFlags = p.getUByte();
    std::string key = Font::cacheKey(name, (infoFlags & 0x04) != 0, (infoFlags & 0x02) != 0);
    auto cached = FontCache::getFont(key);

    auto& font = fd->font;
    font->fontName = name;
    font->flags = infoToFontFlags(infoFlags);
    int n = static_cast<int>(font->glyphOffsets.size()) - 1;
    font->codeTable = readCodeTable(p, n, (font->flags & Font::WIDE_CODES) != 0);
    font->updateBlankPos();
    fd->readCodes = font->codeTable;
    font = mergeWithCache(key, font, cached);
}

std::shared_ptr<FontDef> FontDef::parse2(Parser& p) {
    int id = p.getUWord();
    auto font = std::make_shared<Font>();
    font->flags = p.getUWord();
    font->fontName = p.getString(p.getUByte());
    std::string key = font->cacheKey();
    auto cached = FontCache::getFont(key);
    int n = p.getUWord();

    const bool wideOffsets = (font->flags & Font::WIDE_OFFSETS) != 0;
    const bool wideCodes = (font->flags & Font::WIDE_CODES) != 0;
    int start = p.getPos();
    std::vector<int> offsets(static_cast<size_t>(n) + 1);
    for (int& o : offsets) {
        long long off = wideOffsets ? static_cast<unsigned>(p.getUDWord()) : static_cast<unsigned>(p.getUWord());
        // Anything beyond the tag stays beyond it in an int, for the reads below to refuse.
        o = static_cast<int>(std::min<long long>(start + off, static_cast<long long>(p.getSize()) + 1));
    }
    p.setPos(offsets.back());
    std::vector<int> codes = readCodeTable(p, n, wideCodes);

    // The cached font stands for this tag only when it has the very same glyphs: a font of the
    // same name and style cut to other characters would give this movie's texts wrong glyphs.
    if (cached && cached->glyphOffsets.size() == offsets.size() && cached->flags == font->flags &&
        cached->codeTable == codes) {
        auto def = std::make_shared<FontDef>(cached->copy(), id);
        def->readCodes = std::move(codes);
        def->writeLayout = true;
        return def;
    }

    takeOutlines(p, *font, std::move(offsets));
    font->codeTable = codes;
    font->updateBlankPos();

    if (font->hasLayout()) {
        font->ascent = p.getWord();
        font->descent = p.getWord();
        font->leading = p.getWord();
        font->advanceTable.resize(static_cast<size_t>(n));
        for (int& a : font->advanceTable) a = p.getWord();
        int boundsStart = p.getPos();
        for (int i = 0; i < n; ++i) Rect::skip(p);
        font->boundsBuffer = font->fileBuffer;
        font->boundsOffset = boundsStart;
        font->boundsLength = p.getPos() - boundsStart;
        int k = p.getUWord();
        font->kernLeftCodes.resize(static_cast<size_t>(k));
        font->kernRightCodes.resize(static_cast<size_t>(k));
        font->kernAdjustment.resize(static_cast<size_t>(k));
        for (size_t i = 0; i < static_cast<size_t>(k); ++i) {
            font->kernLeftCodes[i] = codeInMemory(wideCodes ? p.getUWord() : p.getUByte());
            font->kernRightCodes[i] = codeInMemory(wideCodes ? p.getUWord() : p.getUByte());
            font->kernAdjustment[i] = p.getWord();
        }
    }
    auto def = std::make_shared<FontDef>(mergeWithCache(key, font, cached), id);
    def->readCodes = std::move(codes);
    def->writeLayout = true;
    return def;
}

namespace {

// The file an ExternalFont tag names. Movies and font files travel between users, so the name
// is a plain file name that resolves in the folder of the file naming it, or else in the
// system's fonts folder; a name with a folder, a drive or a data-source form, and a file that
// leads (through a link) out of its folder, are refused.
std::optional<std::string> externalFontPath(const std::string& name, const FlashFile& file, std::string& refusal) {
    const bool plain =
        !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
        std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!plain) {
        refusal = "not a plain file name";
        return std::nullopt;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const auto inside = [&](const fs::path& folder) -> std::optional<std::string> {
        const fs::path candidate = folder / name;
        if (!fs::exists(candidate, error)) return std::nullopt;
        const fs::path real = fs::canonical(candidate, error);
        if (error || real.parent_path() != fs::canonical(folder, error) || error) return std::nullopt;
        return candidate.string();
    };
    const fs::path own = file.getFileDir().empty() ? fs::path(".") : fs::path(file.getFileDir());
    if (auto found = inside(own)) return found;
    if (auto found = inside(fs::path(Util::getSysFile("fonts")))) return found;
    // Not there: reading it fails as any missing file does.
    if (fs::exists(own / name, error) || fs::is_symlink(own / name, error)) {
        refusal = "a link that leads out of its folder";
        return std::nullopt;
    }
    return (own / name).string();
}

}  // namespace

std::shared_ptr<FontDef> FontDef::parse3(Parser& p) {
    int id = p.getUWord();
    std::string name = p.getString();
    std::string refusal;
    const std::optional<std::string> path = externalFontPath(name, p.getFile(), refusal);
    if (!path) {
        Log::log("externalFileRefused", Log::Parameters{name, p.getFile().getFileName(), refusal});
        return nullptr;
    }
    auto font = load(*path, p.getFile());
    if (!font) return nullptr;
    auto def = std::make_shared<FontDef>(font, id);
    def->writeLayout = true;
    return def;
}

std::shared_ptr<Font> FontDef::load(const std::string& fileName, FlashFile& file) {
    std::shared_ptr<Font> font;
    try {
        font = firstFont(*file.addExternalFile(fileName, true));
        if (!font) Log::log("invlExternalFonts", fileName);
    } catch (const QEException& e) {
        Log::log(e);
        if (auto dsf = file.getDefaultSymbolFile()) font = firstFont(*dsf);
    }
    return font ? font->copy() : nullptr;
}

int FontDef::outlineFor(int code) const {
    int index = font->getIndex(code);
    if (index >= 0 && !font->isCut(index)) return index;
    int space = font->getIndex(32);
    if (space < 0) throw QEException("fontWithoutSpace", QEException::Parameters{font->fontName, std::to_string(code)});
    return space;
}

std::vector<int> FontDef::collectUsedCodes() {
    const int limit = std::max(font->getGlyphCount(), 1);
    std::vector<int> used;
    // code -> index in used: codes below 256 in an array, any other in the map.
    std::array<int, 256> smallPosition;
    smallPosition.fill(-1);
    std::unordered_map<int, int> position;
    auto place = [&](int code, int index) {
        if (code >= 0 && code < 256)
            smallPosition[static_cast<size_t>(code)] = index;
        else
            position[code] = index;
    };
    auto find = [&](int code) {
        if (code >= 0 && code < 256) return smallPosition[static_cast<size_t>(code)];
        auto it = position.find(code);
        return it == position.end() ? -1 : it->second;
    };
    if (writeLayout) {
        used = font->codeTable;
        for (size_t i = used.size(); i-- > 0;) place(used[i], static_cast<int>(i));
    }
    auto indexOf = [&](int code) {
        if (int known = find(code); known >= 0) return known;
        if (static_cast<int>(used.size()) < limit) {
            used.push_back(code);
            place(code, static_cast<int>(used.size()) - 1);
            return static_cast<int>(used.size()) - 1;
        }
        // More distinct characters than the font has glyphs: the font lacks some of them, and
        // those share the glyph that shows the space.
        if (int space = find(32); space >= 0) return space;
        for (size_t i = 0; i < used.size(); ++i) {
            int g = font->getIndex(used[i]);
            if (g < 0 || font->isCut(g)) return static_cast<int>(i);
        }
        throw QEException("fontWithoutSpace", QEException::Parameters{font->fontName, std::to_string(code)});
    };

    bool lineBreaks = false;
    for (TextBlock* block : textBlocks) {
        block->layout();
        for (const auto& rec : block->getTextRecords(*font)) {
            if (!rec) continue;
            for (int i = 0; i < rec->getSize(); ++i) {
                int c = rec->getChar(i);
                if (c == 13 || c == 10) {
                    rec->setIndex(i, 0);
                    lineBreaks = true;
                } else {
                    rec->setIndex(i, indexOf(c));
                }
            }
        }
    }
    // Line breaks point at glyph 0, which must exist.
    if (lineBreaks && used.empty()) used.push_back(32);
    return used;
}

void FontDef::write(FlashOutput& fob) {
    std::vector<int> used = collectUsedCodes();
    const bool layout = writeLayout && font->hasLayout();

    std::vector<std::pair<const std::uint8_t*, int>> outlines;
    outlines.reserve(used.size());
    long long total = 0;
    bool bigCodes = false;
    for (int code : used) {
        auto glyph = font->getGlyph(outlineFor(code));
        if (glyph.first == nullptr || glyph.second == 0) glyph = {EMPTY_GLYPH, static_cast<int>(sizeof EMPTY_GLYPH)};
        outlines.push_back(glyph);
        total += glyph.second;
        bigCodes = bigCodes || codeOnWire(code) > 0xFF;
    }
    if (used.size() > 0xFFFF) throwBadValue("glyph count", static_cast<long long>(used.size()));

    int flags = font->flags;
    if (!writeLayout) flags &= ~Font::HAS_LAYOUT;
    // Offsets or codes that outgrow the font's narrow fields switch to the wide form rather
    // than being cut.
    if (bigCodes) flags |= Font::WIDE_CODES;
    if (total + 2 * (static_cast<long long>(used.size()) + 1) > 0xFFFF) flags |= Font::WIDE_OFFSETS;
    const bool wideOffsets = (flags & Font::WIDE_OFFSETS) != 0;
    const bool wideCodes = (flags & Font::WIDE_CODES) != 0;
    const int width = wideOffsets ? 4 : 2;

    int start = fob.getPos();
    fob.setPos(start + 6);
    fob.writeDefID(*font);
    fob.writeWord(flags);
    fob.writeStringL(font->fontName);
    fob.writeWord(static_cast<int>(used.size()));

    int table = fob.getPos();
    fob.setPos(table + width * (static_cast<int>(used.size()) + 1));
    auto putOffset = [&](size_t slot) {
        int value = fob.getPos() - table;
        int at = table + width * static_cast<int>(slot);
        if (wideOffsets) {
            fob.writeDWordAt(value, at);
        } else {
            fob.writeWordAt(value, at);
        }
    };
    for (size_t j = 0; j < outlines.size(); ++j) {
        putOffset(j);
        fob.writeArray(outlines[j].first, 0, outlines[j].second);
    }
    putOffset(outlines.size());
    for (int code : used) {
        if (wideCodes) {
            fob.writeWord(codeOnWire(code));
        } else {
            fob.writeByte(code);
        }
    }

    if (layout) {
        fob.writeWord(font->ascent);
        fob.writeWord(font->descent);
        fob.writeWord(font->leading);
        for (size_t i = 0; i < used.size(); ++i) fob.writeWord(font->getAdvanceValue(static_cast<int>(i)));
        if (font->boundsLength > 0 && font->boundsOffset >= 0 &&
            static_cast<size_t>(font->boundsOffset) + static_cast<size_t>(font->boundsLength) <=
                font->boundsBuffer.size() &&
            static_cast<int>(used.size()) == font->getGlyphCount()) {
            fob.writeArray(font->boundsBuffer.data(), font->boundsOffset, font->boundsLength);
        } else {
            // Merged and built fonts keep no bounds; the table must still hold one per glyph.
            for (size_t i = 0; i < used.size(); ++i) fob.writeByte(0);
        }
        size_t k = std::min({font->kernLeftCodes.size(), font->kernRightCodes.size(), font->kernAdjustment.size()});
        fob.writeWord(static_cast<int>(std::min<size_t>(k, 0xFFFF)));
        for (size_t i = 0; i < k && i < 0xFFFF; ++i) {
            if (wideCodes) {
                fob.writeWord(codeOnWire(font->kernLeftCodes[i]));
                fob.writeWord(codeOnWire(font->kernRightCodes[i]));
            } else {
                fob.writeByte(font->kernLeftCodes[i]);
                fob.writeByte(font->kernRightCodes[i]);
            }
            fob.writeWord(font->kernAdjustment[i]);
        }
    }
    fob.writeLongTagAt(TAG_DEFINE_FONT2, fob.getPos() - start - 6, start);
}

void FontDef::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "DefineFont2 '" << font->fontName << "' flags 0x" << std::hex << font->flags << std::dec << ", "
        << font->getGlyphCount() << " glyphs\n";
}

}  // namespace flash
