/*
 * Reads a font with FreeType and turns it into the tables of a flash::Font, then wraps that font
 * in a one-frame movie. readFont selects the Unicode map and walks the code-page codes in order.
 * For each code whose glyph loads, FT_Outline_Decompose drives the Decomposer callbacks, which
 * scale each point and feed it to a GlyphWriter. The shape bytes are appended to one outline
 * buffer, and the code, advance and bounds are pushed alongside at the same index. Kerning is then
 * looked up for every pair of kept glyphs. The Library and Face holders release their FreeType
 * handles on every exit, including a throw.
 */
#include "TtfConverter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "GlyphWriter.h"
#include "flash/api/Rect.h"
#include "flash/api/TagCode.h"
#include "flash/api/text/FontDef.h"
#include "flash/util/CodePage.h"
#include "flash/util/FlashOutput.h"
#include "flash/parser/MovieHeader.h"

namespace {

constexpr int kEm = 1024;
constexpr int kLanguageLatin = 1;

// FreeType handles that free themselves.
struct Library {
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib) != 0) throw TtfConverter::Error("FreeType could not start");
    }
    ~Library() { FT_Done_FreeType(lib); }
};

struct Face {
    FT_Face face = nullptr;
    Face(FT_Library lib, const std::string& path) {
        if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) throw TtfConverter::Error("not a readable font: " + path);
    }
    ~Face() { FT_Done_Face(face); }
};

// Font units to the 1024-unit em, kept inside the 16-bit fields of the font tag.
struct Scale {
    double factor;
    int operator()(long v) const {
        // llround rounds halves away from zero before clamping; with factor 0.5, v = 3 gives 2 and
        // v = -3 gives -2, while v = 70000 gives 35000, which clamps to 32767.
        return static_cast<int>(std::clamp<long long>(std::llround(static_cast<double>(v) * factor), -32768, 32767));
    }
};

// Outline callbacks: y turns downwards; cubic segments (from fonts with PostScript outlines)
// become two quadratic ones each.
struct Decomposer {
    GlyphWriter& w;
    Scale s;
    // Holds the previous end point in unscaled font units, because FreeType's cubic callback gives
    // no start point and cubicTo needs it as p0.
    FT_Vector last{};

    int px(const FT_Vector* v) const { return s(v->x); }
    // Negated because font units have y pointing up and the shape has y pointing down.
    int py(const FT_Vector* v) const { return -s(v->y); }

    static int moveTo(const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        d->w.moveTo(d->px(to), d->py(to));
        d->last = *to;
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        d->w.lineTo(d->px(to), d->py(to));
        d->last = *to;
        return 0;
    }
    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        d->w.curveTo(d->px(c), d->py(c), d->px(to), d->py(to));
        d->last = *to;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        auto mid = [](const FT_Vector& a, const FT_Vector& b) { return FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        // Split at t = 1/2 and give each half the quadratic control (3(c1 + c2) - (p0 + p3)) / 4.
        FT_Vector p0 = d->last, p01 = mid(p0, *c1), p12 = mid(*c1, *c2), p23 = mid(*c2, *to);
        // m is the curve's point at t = 1/2 and becomes the shared end of both halves. mid
        // truncates toward zero, so odd sums lose half a unit here.
        FT_Vector a = mid(p01, p12), b = mid(p12, p23), m = mid(a, b);
        auto quad = [&](const FT_Vector& s0, const FT_Vector& k1, const FT_Vector& k2, const FT_Vector& e) {
            // The control is computed in font units and scaled only once afterwards. Example: p0
            // (0,0), c1 (0,40), c2 (40,40), to (40,0) gives a (10,30) and m (20,30). The first
            // half then gets control ((30 - 20) / 4, (150 - 30) / 4) = (2,30).
            FT_Vector q{(3 * (k1.x + k2.x) - (s0.x + e.x)) / 4, (3 * (k1.y + k2.y) - (s0.y + e.y)) / 4};
            d->w.curveTo(d->px(&q), d->py(&q), d->px(&e), d->py(&e));
        };
        quad(p0, p01, a, m);
        quad(m, b, p23, *to);
        d->last = *to;
        return 0;
    }
};

// The codes a converted font offers: every character of the movies' code page, in code order.
// Texts hold one byte per character, and a glyph is found by that byte.
std::vector<int> codePageCodes() {
    std::vector<int> codes;
    for (int c = 32; c <= 255; ++c)
        if (c < 127 || c >= 160 || codepage::isAssignedHigh(static_cast<unsigned char>(c))) codes.push_back(c);
    return codes;
}

std::string describeCode(int code) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%02X (U+%04X)", code,
                  static_cast<unsigned>(codepage::toUnicode(static_cast<unsigned char>(code))));
    return text;
}

}  // namespace

std::shared_ptr<flash::Font> TtfConverter::readFont(const std::string& path, std::vector<std::string>* missing) {
    Library lib;
    // Declared after lib so it is destroyed first, since the face belongs to the library.
    Face f(lib.lib, path);
    FT_Face face = f.face;
    if (!FT_IS_SCALABLE(face)) throw Error("not an outline font: " + path);
    if (face->units_per_EM == 0) throw Error("the font gives no em size: " + path);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        throw Error("the font has no Unicode character map: " + path);
    // For example, a 2048-unit em gives factor 0.5, so every font value is halved.
    const Scale s{static_cast<double>(kEm) / face->units_per_EM};

    auto font = std::make_shared<flash::Font>();
    std::string name = face->family_name ? face->family_name : std::filesystem::path(path).stem().string();
    font->fontName = name.substr(0, 255);
    font->flags = flash::Font::HAS_LAYOUT | flash::Font::WIDE_CODES | (kLanguageLatin << 8);
    if (face->style_flags & FT_STYLE_FLAG_BOLD) font->flags |= flash::Font::BOLD;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC) font->flags |= flash::Font::ITALIC;
    font->ascent = s(face->ascender);
    font->descent = s(-face->descender);
    // Any line height beyond ascent plus descent becomes leading. Ascent 900, descent 200 and
    // height 1150 give 50; a smaller height gives 0.
    font->leading = std::max(0, s(face->height) - font->ascent - font->descent);

    flash::Font::Bytes outlines;
    flash::FlashBuffer bounds;
    std::vector<FT_UInt> glyphIndexes;
    font->glyphOffsets.clear();
    font->codeTable.clear();
    font->advanceTable.clear();
    for (int code : codePageCodes()) {
        // The font is searched by the character the code page gives the byte.
        FT_UInt gi = FT_Get_Char_Index(face, codepage::toUnicode(static_cast<unsigned char>(code)));
        if (gi == 0 && missing && code != 32) missing->push_back(describeCode(code));
        // Code 32 stays even with glyph index 0, and it is never reported as missing.
        if (gi == 0 && code != 32) continue;  // the space is always there: missing characters show it
        // A glyph that fails to load gets no entry in any table, so that code is simply absent.
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        GlyphWriter w;
        flash::Rect box;
        // The space never gets an outline; it and any outline-less glyph keep the default box and
        // an empty shape.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0 && code != 32) {
            Decomposer d{w, s};
            FT_Outline_Funcs funcs{};
            funcs.move_to = &Decomposer::moveTo;
            funcs.line_to = &Decomposer::lineTo;
            funcs.conic_to = &Decomposer::conicTo;
            funcs.cubic_to = &Decomposer::cubicTo;
            // Nothing has been pushed yet for this code, so skipping here leaves all the parallel
            // tables the same length.
            if (FT_Outline_Decompose(&slot->outline, &funcs, &d) != 0) continue;
            FT_BBox cbox;
            FT_Outline_Get_CBox(&slot->outline, &cbox);
            // Flipping y swaps the roles of the box's minimum and maximum.
            box = flash::Rect(s(cbox.xMin), -s(cbox.yMax), s(cbox.xMax), -s(cbox.yMin));
        }
        // The offset is taken before the bytes are appended, so each entry marks where its glyph
        // starts.
        font->glyphOffsets.push_back(static_cast<int>(outlines.size()));
        auto bytes = w.finish();
        outlines.insert(outlines.end(), bytes.begin(), bytes.end());
        font->codeTable.push_back(code);
        // gi is 0 here only for a space the font lacks, which gets a quarter em, 256 units.
        font->advanceTable.push_back(gi == 0 ? kEm / 4 : s(slot->metrics.horiAdvance));
        box.write(bounds);
        glyphIndexes.push_back(gi);
    }
    // A final end offset, so glyph i spans from glyphOffsets[i] to glyphOffsets[i + 1].
    font->glyphOffsets.push_back(static_cast<int>(outlines.size()));
    font->fileBuffer = flash::SharedBytes::own(std::move(outlines));
    font->updateBlankPos();
    font->boundsBuffer = flash::SharedBytes::own(bounds.toBytes());
    font->boundsOffset = 0;
    font->boundsLength = bounds.getSize();

    font->kernLeftCodes.clear();
    font->kernRightCodes.clear();
    font->kernAdjustment.clear();
    if (FT_HAS_KERNING(face)) {
        // glyphIndexes runs parallel to codeTable, so l and r index both; with n glyphs this makes
        // n squared kerning queries.
        for (size_t l = 0; l < glyphIndexes.size(); ++l) {
            for (size_t r = 0; r < glyphIndexes.size(); ++r) {
                FT_Vector k{};
                if (FT_Get_Kerning(face, glyphIndexes[l], glyphIndexes[r], FT_KERNING_UNSCALED, &k) != 0) continue;
                int adjust = s(k.x);
                if (adjust == 0) continue;
                font->kernLeftCodes.push_back(font->codeTable[l]);
                font->kernRightCodes.push_back(font->codeTable[r]);
                font->kernAdjustment.push_back(adjust);
            }
        }
    }
    return font;
}

std::vector<std::uint8_t> TtfConverter::toMovie(const std::shared_ptr<flash::Font>& font) {
    flash::FlashOutput out(4096);
    flash::MovieHeader::write(out, 6, flash::Rect(0, 0, 11000, 8000), 12 << 8);
    out.writeWord(1);  // frame count
    flash::FontDef def(font, 1);
    def.setWriteLayout(true);
    def.write(out);
    out.writeTag(flash::TAG_SHOW_FRAME, 0);
    out.writeTag(flash::TAG_END, 0);
    flash::MovieHeader::finish(out);
    return out.toBytes();
}

std::string TtfConverter::outputName(const std::string& path) {
    // Taking only the stem drops the folder, so "fonts/Arial.ttf" becomes "Arial.fft" in the
    // current folder.
    return std::filesystem::path(path).stem().string() + ".fft";
}
