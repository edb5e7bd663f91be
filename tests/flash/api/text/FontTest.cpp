#include <gtest/gtest.h>

#include <functional>

#include "FontTestSupport.h"
#include "support/ErrorKey.h"
#include "support/SwfCheck.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/cache/FontCache.h"
#include "flash/parser/Parser.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

using namespace flash;
using fonttest::FakeText;
using fonttest::makeFont;

using velumo_test::errorKey;

namespace {

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int c = from; c <= to; ++c) v.push_back(c);
    return v;
}

// The tag bytes of one font definition written alone.
std::vector<uint8_t> writeFont(FontDef& def) {
    FlashOutput out(64);
    def.write(out);
    return out.toBytes();
}

std::vector<uint8_t> withEnd(std::vector<uint8_t> tags) {
    tags.push_back(0);
    tags.push_back(0);
    return tags;
}

// Reads the font tags of a tag list (DefineFont, DefineFontInfo, DefineFont2), the last
// definition read being the answer.
std::shared_ptr<FontDef> readFonts(Parser& p) {
    std::shared_ptr<FontDef> last;
    for (int code = p.getTag(); code != 0; code = p.getTag()) {
        p.readTag([&] {
            if (code == 10) last = FontDef::parse(p);
            if (code == 48) last = FontDef::parse2(p);
            if (code == 10 || code == 48) p.addDef(last);
            if (code == 13) FontDef::parseInfo(p);
            p.skipRest();
        });
    }
    return last;
}
std::shared_ptr<FontDef> readFonts(const std::vector<uint8_t>& tags) {
    Parser p(withEnd(tags));
    return readFonts(p);
}

// Keeps fonts in the process-wide cache for one test.
class FontCacheOn : public ::testing::Test {
protected:
    void SetUp() override { FontCache::getSettings().setMaxSize(10'000'000); }
    void TearDown() override {
        for (const char* k : {"Test", "Test%i%b", "Other"}) FontCache::removeFont(k);
        FontCache::getSettings().setMaxSize(0);
    }
};

}  // namespace

// The look-up is indexed; the index must follow every way the public tables change.
TEST(FontTables, KerningFollowsItsTables) {
    Font f;
    f.kernLeftCodes = {65, 65, 86, 300};
    f.kernRightCodes = {86, 86, 65, 65};
    f.kernAdjustment = {-70, -10, -40};    // one short: the fourth pair does not exist
    EXPECT_EQ(f.getKerning(65, 86), -70);  // the first of two equal pairs
    EXPECT_EQ(f.getKerning(86, 65), -40);
    EXPECT_EQ(f.getKerning(300, 65), 0);
    EXPECT_EQ(f.getKerning(65 + 65536, 86), 0);

    auto copy = f.copy();
    f.kernLeftCodes = {66};  // replaced, as font cutting does
    f.kernRightCodes = {67};
    f.kernAdjustment = {5};
    EXPECT_EQ(f.getKerning(65, 86), 0);
    EXPECT_EQ(f.getKerning(66, 67), 5);
    EXPECT_EQ(copy->getKerning(65, 86), -70);

    f.kernAdjustment.push_back(9);  // grown in place
    f.kernLeftCodes.push_back(1);
    f.kernRightCodes.push_back(2);
    EXPECT_EQ(f.getKerning(1, 2), 9);
    f.kernAdjustment[0] = 6;  // edited in place
    f.kerningChanged();
    EXPECT_EQ(f.getKerning(66, 67), 6);
}

TEST(FontTables, LookupsAdvancesKerningAndSize) {
    auto f = makeFont({32, 33, 34, 65, 66, 200}, true);
    EXPECT_EQ(f->getIndex(34), 2);   // contiguous from the space
    EXPECT_EQ(f->getIndex(200), 5);  // found by search
    EXPECT_EQ(f->getIndex(67), -1);
    EXPECT_EQ(f->getAdvanceValue(3), 650);
    EXPECT_EQ(f->getAdvanceValue(6), 0);
    EXPECT_EQ(f->getAdvanceValue(-1), 0);
    EXPECT_EQ(f->getKerning(65, 86), -70);
    EXPECT_EQ(f->getKerning(86, 65), 0);
    EXPECT_EQ(f->getFontSize(), static_cast<int>(f->fileBuffer.size()) + 4 * (6 + 6 + 3));
    EXPECT_EQ(Font::cacheKey("Arial", true, true), "Arial%i%b");

    Font placeholder;
    EXPECT_EQ(placeholder.flags, 0x90);
    EXPECT_EQ(placeholder.codeTable, std::vector<int>{32});
    EXPECT_EQ(placeholder.glyphOffsets, (std::vector<int>{0, 0}));
    EXPECT_EQ(placeholder.kernLeftCodes, std::vector<int>{0});

    // No division meets an em of 0.
    f->ascent = 0;
    f->descent = 0;
    EXPECT_FALSE(f->getScaledWidth(3, 240).has_value());
    f->ascent = 1000;
    f->descent = 24;
    EXPECT_EQ(f->getScaledWidth(3, 240), 650 * 240 / 1024);
}

TEST(FontWriter, WholeFontWithLayoutReadsBackAndPassesTheChecker) {
    auto font = makeFont(range(32, 126), true, "Test");
    // Bold, italic, wide codes (the checker reads kerning codes as 16-bit), language 1.
    font->flags |= 0x07 | (1 << 8);
    FontDef def(font, 1);
    def.setWriteLayout(true);
    auto tag = writeFont(def);

    auto back = readFonts(tag)->getFont();
    EXPECT_EQ(back->fontName, "Test");
    EXPECT_EQ(back->flags, font->flags);
    EXPECT_EQ(back->codeTable, font->codeTable);
    EXPECT_EQ(back->advanceTable, font->advanceTable);
    EXPECT_EQ(back->kernAdjustment, std::vector<int>{-70});
    for (int i = 0; i < font->getGlyphCount(); ++i) {
        auto [a, alen] = font->getGlyph(i);
        auto [b, blen] = back->getGlyph(i);
        ASSERT_EQ(std::vector<uint8_t>(a, a + alen), std::vector<uint8_t>(b, b + blen)) << i;
    }
    // The bounds table (empty rectangles for a built font) is kept as bytes.
    EXPECT_EQ(back->boundsLength, 95);

    auto r = SwfCheck::checkMovie(SwfCheck::wrapTags(withEnd(tag)));
    ASSERT_TRUE(r.ok) << r.error;
    const Json& t = r.tags()[0];
    EXPECT_EQ(t["type"].str(), "DefineFont") << r.json;
    EXPECT_EQ(t["fontName"].str(), "Test");
    EXPECT_TRUE(t["isBold"].boolean());
    EXPECT_TRUE(t["isItalic"].boolean());
    EXPECT_EQ(t["glyphs"].size(), 95u);
    EXPECT_EQ(t["codeUnits"][33].integer(), 65);
    EXPECT_EQ(t["layout"]["ascent"].integer(), 900);
    EXPECT_EQ(t["layout"]["descent"].integer(), 200);
    EXPECT_EQ(t["layout"]["leading"].integer(), 30);
    EXPECT_EQ(t["layout"]["advances"][33].integer(), 650);
    EXPECT_EQ(t["layout"]["kerning"][0]["adjustment"].integer(), -70);
}

// A font read refers to its outlines and bounds where they lie in the bytes read, which it keeps
// once the reader and the caller have let them go; written again, the tag is the one read.
TEST(FontReader, OutlinesStayInTheBytesReadAndWriteBackUnchanged) {
    FontDef def(makeFont(range(32, 126), true), 1);
    def.setWriteLayout(true);
    const auto tag = writeFont(def);
    auto input = std::make_shared<const std::vector<uint8_t>>(withEnd(tag));
    const uint8_t* const from = input->data();
    const uint8_t* const to = from + input->size();
    std::shared_ptr<FontDef> read;
    {
        Parser p(input, *input);
        read = readFonts(p);
    }
    const std::weak_ptr<const std::vector<uint8_t>> kept = input;
    input.reset();
    ASSERT_TRUE(read);
    EXPECT_FALSE(kept.expired());
    const auto font = read->getFont();
    ASSERT_EQ(font->getGlyphCount(), 95);
    for (int i = 0; i < font->getGlyphCount(); ++i) {
        const auto [glyph, length] = font->getGlyph(i);
        EXPECT_TRUE(glyph >= from && glyph + length <= to) << i;
    }
    const uint8_t* bounds = font->boundsBuffer.data() + font->boundsOffset;
    EXPECT_TRUE(bounds >= from && bounds + font->boundsLength <= to);
    EXPECT_EQ(writeFont(*read), tag);
}

// In memory a glyph is found by its character's byte in the movies' code page; the tag names the
// euro sign, quotes and dashes of 0x80..0x9F by their Unicode codes (the player finds a field's
// characters by those), in the code table and in the kerning pairs, and reading turns them back.
TEST(FontWriter, CodePageCharactersAreWrittenAsUnicodeAndReadBackAsBytes) {
    auto font = makeFont({32, 'A', 0x80, 0x93, 0x9F, 0xE4}, true, "Test");
    font->kernLeftCodes = {0x93, 'A'};
    font->kernRightCodes = {'A', 0x80};
    font->kernAdjustment = {-20, -30};
    FontDef def(font, 1);
    def.setWriteLayout(true);
    auto tag = writeFont(def);

    auto r = SwfCheck::checkMovie(SwfCheck::wrapTags(withEnd(tag)));
    ASSERT_TRUE(r.ok) << r.error;
    const Json& t = r.tags()[0];
    std::vector<long long> codes;
    for (const Json& c : t["codeUnits"].items()) codes.push_back(c.integer());
    EXPECT_EQ(codes, (std::vector<long long>{32, 'A', 0x20AC, 0x201C, 0x0178, 0xE4}));
    EXPECT_EQ(t["layout"]["kerning"][0]["left"].integer(), 0x201C) << r.json;
    EXPECT_EQ(t["layout"]["kerning"][1]["right"].integer(), 0x20AC) << r.json;

    auto back = readFonts(tag)->getFont();
    EXPECT_EQ(back->codeTable, font->codeTable);
    EXPECT_EQ(back->kernLeftCodes, font->kernLeftCodes);
    EXPECT_EQ(back->kernRightCodes, font->kernRightCodes);
    EXPECT_EQ(back->getIndex(0x80), 2);
}

// Texts keep only the glyphs they use, in first-use order, and point into that table.
TEST(FontWriter, SubsetFollowsTheTextsAndRenumbersThem) {
    auto font = makeFont(range(32, 126), true);
    FontsCollector fc;
    FakeText first(font, {"AAB"});
    FakeText second(font, {"BCA", "\r\n"});
    fc.addFont(font, &first);
    auto def = fc.addFont(font, &second);
    ASSERT_EQ(fc.getFonts().size(), 1);
    auto tag = writeFont(*def);

    EXPECT_EQ(first.indexes(0), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(second.indexes(0), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(second.indexes(1), (std::vector<int>{0, 0}));  // line breaks
    EXPECT_EQ(first.layouts, 1);

    auto back = readFonts(tag)->getFont();
    EXPECT_EQ(back->codeTable, (std::vector<int>{65, 66, 67}));
    EXPECT_EQ(back->flags & 0x80, 0);  // no layout tables without a text field that needs them
    EXPECT_EQ(back->advanceTable, std::vector<int>{0});
    auto [g, len] = back->getGlyph(1);
    EXPECT_EQ(std::vector<uint8_t>(g, g + len), fonttest::glyphShape(66));

    auto r = SwfCheck::checkMovie(SwfCheck::wrapTags(withEnd(tag)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tags()[0]["glyphs"].size(), 3u);
    EXPECT_TRUE(r.tags()[0]["layout"].isNull());
}

TEST(FontWriter, MissingAndCutCharactersShowTheSpace) {
    auto font = makeFont({32, 65, 66}, false);
    font->optimizedCodeTable = {false, false, true};  // B cut
    FontsCollector fc;
    FakeText text(font, {"AZB"});
    auto def = fc.addFont(font, &text);
    auto back = readFonts(writeFont(*def))->getFont();
    EXPECT_EQ(text.indexes(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(back->codeTable, (std::vector<int>{65, 90, 66}));
    for (int i : {1, 2}) {
        auto [g, len] = back->getGlyph(i);
        EXPECT_EQ(std::vector<uint8_t>(g, g + len), fonttest::glyphShape(32)) << i;
    }

    // More distinct characters than glyphs: the extra ones share the space's glyph.
    FontsCollector many;
    FakeText crowded(font, {"XYZW"});
    auto def2 = many.addFont(font, &crowded);
    auto back2 = readFonts(writeFont(*def2))->getFont();
    EXPECT_EQ(back2->getGlyphCount(), 3);
    for (int i : crowded.indexes(0)) EXPECT_TRUE(i >= 0 && i < 3);

    // Without a space there is nothing to show for a missing character.
    auto noSpace = makeFont({65, 66}, false);
    FontsCollector fc3;
    FakeText t3(noSpace, {"AZ"});
    auto def3 = fc3.addFont(noSpace, &t3);
    EXPECT_EQ(errorKey([&] { writeFont(*def3); }), "fontWithoutSpace");
}

// A text field that needs the whole font also gets the texts renumbered into font order.
TEST(FontWriter, WholeFontForATextFieldStillRenumbersTexts) {
    auto font = makeFont({32, 65, 66}, true);
    FontsCollector fc;
    FakeText text(font, {"BZ"});
    auto def = fc.addFont(font, &text);
    def->setWriteLayout(true);
    auto back = readFonts(writeFont(*def))->getFont();
    EXPECT_EQ(back->codeTable, (std::vector<int>{32, 65, 66}));
    EXPECT_EQ(text.indexes(0), (std::vector<int>{2, 0}));
    EXPECT_EQ(back->flags & 0x80, 0x80);
}

TEST(FontWriter, FontAndTextsShareTheFontObjectsId) {
    auto font = makeFont({32, 65}, false);
    FontDef def(font, 99);
    FlashOutput out(64);
    int other = out.getObjID(*font);
    def.write(out);
    auto bytes = out.toBytes();
    EXPECT_EQ(bytes[6] | bytes[7] << 8, other);
    EXPECT_EQ(out.getObjID(*font), other);
}

TEST(FontWriter, LargeOutlinesSwitchToWideOffsets) {
    auto font = makeFont(range(32, 126), true);
    Font::Bytes big(font->fileBuffer.span().begin(), font->fileBuffer.span().end());
    for (int i = 0; i < 7000; ++i) {
        auto g = fonttest::glyphShape(126);
        big.insert(big.end(), g.begin(), g.end());
    }
    font->glyphOffsets.back() = static_cast<int>(big.size());  // the last glyph is long
    font->fileBuffer = SharedBytes::own(std::move(big));
    FontDef def(font, 1);
    def.setWriteLayout(true);
    auto tag = writeFont(def);
    auto back = readFonts(tag)->getFont();
    EXPECT_EQ(back->flags & 0x08, 0x08);
    EXPECT_EQ(back->getGlyph(94).second, font->getGlyph(94).second);
}

TEST(FontReader, DefineFontWithAndWithoutInfo) {
    // DefineFont id 5 with two glyphs, then DefineFontInfo naming it "Info", italic, 8-bit codes.
    auto a = fonttest::glyphShape(65);
    auto b = fonttest::glyphShape(66);
    FlashOutput out(64);
    int len = 2 + 4 + static_cast<int>(a.size() + b.size());
    out.writeLongTag(10, len);
    out.writeWord(5);
    out.writeWord(4);
    out.writeWord(4 + static_cast<int>(a.size()));
    out.writeArray(a);
    out.writeArray(b);
    auto fontOnly = out.toBytes();
    out.writeTag(13, 2 + 1 + 4 + 1 + 2);
    out.writeWord(5);
    out.writeStringL("Info");
    out.writeByte(0x04);
    out.writeByte(65);
    out.writeByte(66);

    auto bare = readFonts(fontOnly)->getFont();
    EXPECT_EQ(bare->codeTable, std::vector<int>{32});
    EXPECT_EQ(bare->flags, 0x10);

    auto f = readFonts(out.toBytes())->getFont();
    EXPECT_EQ(f->fontName, "Info");
    EXPECT_EQ(f->flags, 0x02);
    EXPECT_EQ(f->codeTable, (std::vector<int>{65, 66}));
    auto [g, glen] = f->getGlyph(1);
    EXPECT_EQ(std::vector<uint8_t>(g, g + glen), b);
}

TEST(FontReader, DamagedTagsRaiseTheLibraryError) {
    auto font = makeFont(range(32, 40), true);
    FontDef def(font, 1);
    def.setWriteLayout(true);
    auto good = writeFont(def);
    // Cut short: the declared length runs past the data.
    std::vector<uint8_t> cut(good.begin(), good.end() - 10);
    EXPECT_THROW(readFonts(cut), QEException);
    // A glyph offset beyond the tag.
    auto bad = good;
    int table = 6 + 2 + 2 + 1 + 4 + 2;
    bad[table + 2] = 0xFF;
    bad[table + 3] = 0x7F;
    EXPECT_THROW(readFonts(bad), QEException);
    // A kerning count larger than the tag.
    auto kern = good;
    kern[kern.size() - 5] = 0xFF;
    EXPECT_THROW(readFonts(kern), QEException);
    // Font info for a definition that is not there.
    std::vector<uint8_t> info{0x45, 0x03, 9, 0, 0, 0, 0};  // tag 13, length 5
    EXPECT_EQ(errorKey([&] { readFonts(info); }), "undefinedCharacter");
}

TEST(FontMerge, MissingGlyphsJoinTheFontWithLayout) {
    auto ab = makeFont({65, 66}, false);
    auto bc = makeFont({66, 67}, true);
    auto m = Font::mergeFonts(ab, bc);
    EXPECT_EQ(m->codeTable, (std::vector<int>{66, 67, 65}));
    EXPECT_EQ(m->advanceTable, (std::vector<int>{660, 670, 500}));
    EXPECT_EQ(m->flags, 0x90);
    auto [g, len] = m->getGlyph(2);
    EXPECT_EQ(std::vector<uint8_t>(g, g + len), fonttest::glyphShape(65));
    // Both inputs now show the merged tables.
    EXPECT_EQ(ab->codeTable, m->codeTable);
    EXPECT_EQ(bc->codeTable, m->codeTable);
    EXPECT_TRUE(m->boundsBuffer.empty());

    auto sub = makeFont({66}, false);
    auto same = Font::mergeFonts(sub, bc);
    EXPECT_EQ(same, bc);
    EXPECT_EQ(sub->codeTable, bc->codeTable);
}

TEST_F(FontCacheOn, SameFontFromASecondMovieIsReusedOnlyWithTheSameGlyphs) {
    auto font = makeFont(range(32, 90), true);
    FontDef def(font, 1);
    def.setWriteLayout(true);
    auto tag = writeFont(def);

    auto first = readFonts(tag)->getFont();
    ASSERT_NE(FontCache::getFont("Test"), nullptr);
    auto again = readFonts(tag)->getFont();
    EXPECT_EQ(again->codeTable, first->codeTable);

    // Cutting the font one movie got leaves the cached font whole.
    again->optimizedCodeTable.assign(again->codeTable.size(), true);
    again->kernLeftCodes.clear();
    auto third = readFonts(tag)->getFont();
    EXPECT_TRUE(third->optimizedCodeTable.empty());
    EXPECT_EQ(third->kernLeftCodes, std::vector<int>{65});

    // Same name, style, glyph count and flags but other characters: merged, never taken as is.
    auto shifted = makeFont(range(100, 158), true);
    FontDef def2(shifted, 1);
    def2.setWriteLayout(true);
    auto readDef = readFonts(writeFont(def2));
    auto merged = readDef->getFont();
    EXPECT_EQ(merged->getGlyphCount(), 59 + 59 - 0);
    EXPECT_GE(merged->getIndex(150), 0);
    // The movie's own glyph indexes still name its own characters.
    EXPECT_EQ(readDef->getCodeAt(0), 100);
    EXPECT_EQ(FontCache::getFont("Test")->getGlyphCount(), 118);
}

// The advance bit count comes from the largest magnitude: kerning can make advances negative.
TEST(GlyphRecord, AdvanceBitsHoldNegativeAdvancesAndBadIndexesRaise) {
    TextRecord r(3);
    r.add('A', 1, 100);
    r.add('V', 2, -300);
    EXPECT_EQ(r.getMaxAdvance(), 300);
    EXPECT_EQ(r.getMaxIndex(), 2);
    EXPECT_EQ(r.getWidth(), -200);
    EXPECT_EQ(TextRecord(1).getMaxAdvance(), INT32_MIN);

    FlashOutput out(16);
    out.setUserData(TextRecord::Bits{Util::getMinBitsU(r.getMaxIndex()), Util::getMinBitsS(r.getMaxAdvance())});
    r.write(out);
    FlashBuffer in(out.toBytes());
    EXPECT_EQ(in.getUByte(), 2);
    in.initBits();
    EXPECT_EQ(in.getBits(2), 1);
    EXPECT_EQ(in.getSBits(10), 100);
    EXPECT_EQ(in.getBits(2), 2);
    EXPECT_EQ(in.getSBits(10), -300);

    r.setIndex(0, -1);  // a glyph no font table holds
    FlashOutput bad(16);
    bad.setUserData(TextRecord::Bits{2, 10});
    EXPECT_THROW(r.write(bad), QEException);
}

// A font read from the movie and named by a kept tag is written once, as the collector's entry
// for its Font, with every glyph.
TEST(FontWriter, ReadFontNamedByAKeptTagIsTheCollectorsEntry) {
    auto font = makeFont({32, 65}, false);
    FontsCollector fc;
    FakeText text(font, {"A"});
    auto entry = fc.addFont(font, &text);
    auto read = std::make_shared<FontDef>(font, 7);
    DepsCollector dc(fc);
    dc.startCollect();
    dc.addDep(std::static_pointer_cast<FlashDef>(read));
    dc.addDep(*font);
    ASSERT_EQ(dc.getCollected().size(), 1);
    EXPECT_EQ(dc.getCollected().elementAt(0), std::static_pointer_cast<FlashDef>(entry));
    EXPECT_TRUE(entry->isWriteLayout());
}
