/*
 * Checks the value records Rect, Matrix, CXForm, Color and AlphaColor against hand-computed bytes
 * and against themselves. written() captures what a write puts into a fresh FlashOutput. The
 * golden-byte tables are checked by writing and by parsing back to an equal value, and for Rect
 * and Matrix also by skip leaving the read position at the record's end. Further tests cover
 * values too wide for their bit fields, matrix arithmetic, the multipliers a parsed colour
 * transform gains, colour equality and parsing, the named-colour table and independent copies.
 */
#include <gtest/gtest.h>

#include <functional>

#include "flash/api/AlphaColor.h"
#include "flash/api/CXForm.h"
#include "flash/api/Matrix.h"
#include "flash/api/Rect.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

using namespace flash;
using Bytes = std::vector<uint8_t>;

namespace {

// Returns only what the callback wrote into an output that starts empty.
Bytes written(const std::function<void(FlashOutput&)>& write) {
    FlashOutput out(0);
    write(out);
    return out.toBytes();
}

Matrix makeMatrix(double sx, double sy, double r0, double r1, int tx, int ty) {
    Matrix m;
    m.setScaleX(sx);
    m.setScaleY(sy);
    m.setRotateSkew0(r0);
    m.setRotateSkew1(r1);
    m.setTranslateX(tx);
    m.setTranslateY(ty);
    return m;
}

// t holds the four add terms in red, green, blue, alpha order, then the four multipliers in the
// same order.
CXForm makeCXForm(std::array<int, 8> t, bool alpha) {
    CXForm c;
    c.setRAdd(t[0]);
    c.setGAdd(t[1]);
    c.setBAdd(t[2]);
    c.setAAdd(t[3]);
    c.setRMul(t[4]);
    c.setGMul(t[5]);
    c.setBMul(t[6]);
    c.setAMul(t[7]);
    c.setWithAlpha(alpha);
    return c;
}

}  // namespace

TEST(Rect, GoldenBytesSizeAndRoundTrip) {
    struct Case {
        Rect r;
        Bytes bytes;
    };
    const Case cases[] = {
        {Rect(0, 0, 0, 0), {0x08, 0x00}},
        // Nbits 15: 5 + 60 bits, 9 bytes.
        {Rect(0, 0, 11000, 8000), {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}},
        // -16 takes 5 + 1 bits.
        {Rect(-16, 0, 0, 1), {0x36, 0x00, 0x00, 0x08}},
        {Rect(-1, -1, -1, -1), {0x17, 0xF8}},
    };
    for (const auto& c : cases) {
        // Writing a copy leaves c.r untouched; the streamed xMax names the failing case.
        EXPECT_EQ(written([&](FlashOutput& o) { Rect(c.r).write(o); }), c.bytes) << c.r.getXMax();
        // getSize must give the written length without writing.
        EXPECT_EQ(c.r.getSize(), static_cast<int>(c.bytes.size()));
        FlashBuffer in(c.bytes);
        EXPECT_EQ(Rect::parse(in), c.r);
        // A separate buffer, so skip starts at position 0 and must land exactly on the end.
        FlashBuffer sk(Bytes(c.bytes.begin(), c.bytes.end()));
        Rect::skip(sk);
        EXPECT_EQ(sk.getPos(), static_cast<int>(c.bytes.size()));
    }
    // Width is xMax minus xMin with no ordering check: 5 - 10 = -5.
    EXPECT_EQ(Rect(10, 20, 5, 100).getWidth(), -5);
    // INT32_MAX - INT32_MIN overflows 32 bits and wraps to -1.
    EXPECT_EQ(Rect(INT32_MIN, 0, INT32_MAX, 0).getWidth(), -1);  // 32-bit wrap
}

TEST(Matrix, GoldenBytesAndRoundTrip) {
    struct Case {
        const char* name;
        Matrix m;
        Bytes bytes;
    };
    const Case cases[] = {
        {"identity", Matrix(), {0x02, 0x00}},
        // HasScale, 17 bits, 0.5 = 32768 twice; no rotate; 1-bit zero translation.
        {"scale 0.5", makeMatrix(0.5, 0.5, 0, 0, 0, 0), {0xC5, 0x00, 0x00, 0x80, 0x00, 0x04}},
        {"translate", makeMatrix(1, 1, 0, 0, 100, -100), {0x10, 0xC9, 0x38}},
        {"rotate", makeMatrix(1, 1, 1.0, -1.0, 0, 0), {0x64, 0x80, 0x00, 0x60, 0x00, 0x01, 0x00}},
        // Every field at its widest: 31, 30 and 31 bits, 26 bytes in all.
        {"widest",
         makeMatrix(16383.5, -16383.5, 0.25, -8000, (1 << 30) - 1, -((1 << 30) - 1)),
         {0xFD, 0xFF, 0xFC, 0x00, 0x04, 0x00, 0x08, 0x00, 0x0F, 0x80, 0x00, 0x40, 0x00,
          0x83, 0x00, 0x00, 0x03, 0xEF, 0xFF, 0xFF, 0xFF, 0xE0, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const auto& c : cases) {
        // Names the case in any failure reported during this iteration.
        SCOPED_TRACE(c.name);
        // write is reached through the FlashBuffer base of the output.
        EXPECT_EQ(written([&](FlashOutput& o) { c.m.write(static_cast<FlashBuffer&>(o)); }), c.bytes);
        FlashBuffer in(c.bytes);
        EXPECT_EQ(Matrix::parse(in), c.m);
        FlashBuffer sk(c.bytes);
        Matrix::skip(sk);
        EXPECT_EQ(sk.getPos(), static_cast<int>(c.bytes.size()));
    }
}

TEST(Matrix, TranslateTruncatesAndScaleMultiplies) {
    Matrix m;
    // Fractions are cut toward zero: 10.7 gives 10 and -10.7 gives -10, not -11.
    m.translate(10.7, -10.7);
    EXPECT_EQ(m.getTranslateX(), 10);
    EXPECT_EQ(m.getTranslateY(), -10);
    m.setRotateSkew0(0.25);
    // Scaling multiplies the current factors: x goes 1, 2, 1 and y goes 1, 3, 3, while rotate-skew
    // and translation stay as they were.
    m.scale(2, 3);
    m.scale(0.5, 1);
    EXPECT_EQ(m.getScaleX(), 1.0);
    EXPECT_EQ(m.getScaleY(), 3.0);
    EXPECT_EQ(m.getRotateSkew0(), 0.25);
    EXPECT_EQ(m.getTranslateX(), 10);
}

TEST(ValueRecords, ValuesBeyondTheirFieldsFail) {
    FlashOutput o(0);
    // Rect and matrix counts are 5 bits (at most 31); colour transform counts 4 bits (15).
    EXPECT_THROW(Rect(0, 0, 1 << 30, 0).write(o), QEException);
    EXPECT_NO_THROW(Rect(0, 0, (1 << 30) - 1, 0).write(o));
    // 40000 as a scale and INT32_MIN as a translation each need more bits than a 5-bit count can
    // give.
    EXPECT_THROW(makeMatrix(40000.0, 1, 0, 0, 0, 0).write(static_cast<FlashBuffer&>(o)), QEException);
    EXPECT_THROW(makeMatrix(1, 1, 0, 0, INT32_MIN, 0).write(static_cast<FlashBuffer&>(o)), QEException);
    // A multiplier of 1 << 14 needs 16 signed bits where 15 is the limit; the next call keeps both
    // ends at exactly 15 bits.
    EXPECT_THROW(makeCXForm({0, 0, 0, 0, 1 << 14, 0, 0, 0}, false).write(static_cast<FlashBuffer&>(o)), QEException);
    EXPECT_NO_THROW(
        makeCXForm({-(1 << 14) + 1, 0, 0, 0, (1 << 14) - 1, 0, 0, 0}, false).write(static_cast<FlashBuffer&>(o)));
}

TEST(CXForm, GoldenBytes) {
    struct Case {
        const char* name;
        CXForm cx;
        Bytes bytes;
    };
    const Case cases[] = {
        {"all zero", CXForm(), {0x04}},
        // Mult only, 10 bits: 256, 128, 0.
        {"mult rgb", makeCXForm({0, 0, 0, 0, 256, 128, 0, 0}, false), {0x69, 0x00, 0x20, 0x00, 0x00}},
        // Add only, with alpha: 4 bits, -1 0 1 2.
        {"add rgba", makeCXForm({-1, 0, 1, 2, 0, 0, 0, 0}, true), {0x8F, 0x82, 0x80}},
        // Alpha multiplier alone still sets HasMultTerms in the form without alpha.
        {"alpha mul only, no alpha form", makeCXForm({0, 0, 0, 0, 0, 0, 0, 256}, false), {0x44, 0x00}},
    };
    // Only the written bytes are compared; parsing is covered by the next test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written([&](FlashOutput& o) { c.cx.write(static_cast<FlashBuffer&>(o)); }), c.bytes);
    }
}

TEST(CXForm, ParsedTransformsAlwaysHaveMultipliers) {
    // No alpha, add terms only: multipliers 256 and written back with HasMultTerms.
    FlashBuffer in(Bytes{0x8F, 0x82, 0x80});
    // Parsed without alpha from add terms only; the multipliers default to 256 and the alpha add
    // term to 0.
    CXForm cx = CXForm::parse(in, false);
    EXPECT_FALSE(cx.getWithAlpha());
    EXPECT_EQ(cx.getRMul(), 256);
    EXPECT_EQ(cx.getAMul(), 256);
    EXPECT_EQ(cx.getRAdd(), -1);
    EXPECT_EQ(cx.getBAdd(), 1);
    EXPECT_EQ(cx.getAAdd(), 0);
    FlashBuffer out(0);
    cx.write(out);
    // Both flags in the top two bits are set on write, since the parsed value now holds
    // multipliers.
    EXPECT_EQ(out.getByteAt(0) & 0xC0, 0xC0);

    FlashBuffer back(out.toBytes());
    // Reparsing the rewritten bytes gives back an equal transform.
    EXPECT_EQ(CXForm::parse(back, false), cx);

    CXForm alpha = makeCXForm({1, 2, 3, 4, 5, 6, 7, 8}, true);
    FlashBuffer a(0);
    alpha.write(a);
    FlashBuffer ar(a.toBytes());
    // With alpha and all eight terms set, a write followed by a parse keeps every term.
    EXPECT_EQ(CXForm::parse(ar, true), alpha);
}

TEST(Color, BytesParseAndEquality) {
    // The packed integer is written red, green, blue, from high byte to low.
    EXPECT_EQ(written([](FlashOutput& o) { Color(0x123456).write(o); }), (Bytes{0x12, 0x34, 0x56}));
    // Alpha is the top byte of the packed integer but the last written byte.
    EXPECT_EQ(written([](FlashOutput& o) { AlphaColor(static_cast<int>(0x80FF0000u)).write(o); }),
              (Bytes{0xFF, 0x00, 0x00, 0x80}));
    AlphaColor packed(static_cast<int>(0x80FF0000u));
    EXPECT_EQ(packed.getAlpha(), 128);
    EXPECT_EQ(packed.getRed(), 255);

    FlashBuffer in(Bytes{1, 2, 3, 4, 5, 6, 7});
    // With alpha the parse takes bytes 1 to 4 and gives an AlphaColor; without alpha it takes 5 to
    // 7 and gives a plain Color.
    auto rgba = Color::parse(in, true);
    auto rgb = Color::parse(in, false);
    ASSERT_NE(dynamic_cast<AlphaColor*>(rgba.get()), nullptr);
    EXPECT_EQ(static_cast<AlphaColor&>(*rgba).getAlpha(), 4);
    EXPECT_EQ(dynamic_cast<AlphaColor*>(rgb.get()), nullptr);
    EXPECT_EQ(rgb->getBlue(), 7);
    // No bytes remain, so a third parse throws.
    EXPECT_THROW(Color::parse(in, false), QEException);

    Color red(255, 0, 0);
    // As these cases expect, a Color compares red, green and blue only, while an AlphaColor also
    // needs alpha to match and takes a plain Color as fully opaque.
    EXPECT_TRUE(red.equals(AlphaColor(255, 0, 0, 128)));
    EXPECT_FALSE(AlphaColor(255, 0, 0, 128).equals(red));
    EXPECT_TRUE(AlphaColor::red.equals(red));
    EXPECT_FALSE(AlphaColor(255, 0, 0, 128).equals(AlphaColor::red));
    EXPECT_TRUE(AlphaColor(255, 0, 0, 255).equals(AlphaColor::red));
}

TEST(AlphaColor, NamedColours) {
    struct Case {
        const char* name;
        int rgb;
    };
    const Case cases[] = {
        {"Dark Cyan", 0x008B8B},
        {"olive", 0x080800},
        {"medium orchid", 0x0BA55D},
        {"dark slateblue", 0x4682B4},
        {"blue violet", 0x87CEFA},
        {"dark khaki", 0xBC8F8F},
        {"SEASHEL", 0xFFF5EE},
        {"gray", 0x808080},
        {"light goldenrodyellow", 0xFAFAD2},
        {"ivory", 0xFFFFF0},
        {"black", 0},
    };
    for (const auto& c : cases) {
        auto color = AlphaColor::getColor(c.name);
        ASSERT_NE(color, nullptr) << c.name;
        // Table colours are opaque, so each expected value gets alpha 0xFF added.
        EXPECT_TRUE(color->equals(AlphaColor(c.rgb | static_cast<int>(0xFF000000u)))) << c.name;
    }
    // Lookup ignores letter case but not spaces or other spellings.
    for (const char* missing : {"darkcyan", "seashell", "grey", "", "dark cyan "}) {
        EXPECT_EQ(AlphaColor::getColor(missing), nullptr) << missing;
    }
    // Both spellings return the same pointer into the table rather than a new colour.
    EXPECT_EQ(AlphaColor::getColor("red"), AlphaColor::getColor("RED"));  // the table's own object
    EXPECT_EQ(AlphaColor::gray.getRed(), 150);
    // add registers a name that lookup then finds in lower case, at full alpha.
    AlphaColor::add("Velumo Test", 0x010203);
    ASSERT_NE(AlphaColor::getColor("velumo test"), nullptr);
    EXPECT_EQ(AlphaColor::getColor("velumo test")->getAlpha(), 255);
}

TEST(ValueRecords, CopiesAreIndependent) {
    Rect r(1, 2, 3, 4);
    // getCopy returns a new Rect, so changing it leaves the source alone.
    auto copy = std::static_pointer_cast<Rect>(r.getCopy());
    copy->setXMin(9);
    EXPECT_EQ(r.getXMin(), 1);
    AlphaColor into;
    // copyInto overwrites every channel of the target, alpha included.
    AlphaColor(1, 2, 3, 4).copyInto(into);
    EXPECT_EQ(into.getAlpha(), 4);
    EXPECT_EQ(into.getGreen(), 2);
    Matrix m = makeMatrix(2, 3, 0, 0, 5, 6);
    EXPECT_EQ(*std::static_pointer_cast<Matrix>(m.getCopy()), m);
}
