#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/api/TagCode.h"
#include "flash/api/shape/LazyShape.h"
#include "flash/api/shape/Shape.h"
#include "flash/api/shape/StrightEdgeRecord.h"
#include "flash/api/shape/StyleChangeRecord.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

using namespace flash;

namespace {

using Bytes = std::vector<uint8_t>;

// Any definition a bitmap fill can name.
class FakeBitmap : public FlashDef {
public:
    int getTag() const override { return TAG_DEFINE_BITS_LOSSLESS; }
    void write(FlashOutput&) override {}
};

Bytes written(FlashDef& def) {
    FlashOutput out(10);
    def.write(out);
    return out.toBytes();
}

// A movie of one frame holding the tags.
Bytes movieOf(const std::vector<Bytes>& tags) {
    Bytes all;
    for (const Bytes& t : tags) all.insert(all.end(), t.begin(), t.end());
    all.insert(all.end(), {0x40, 0x00, 0x00, 0x00});  // ShowFrame, End
    return SwfCheck::wrapTags(all);
}

// Straight edges of a decoded shape as (dx, dy) pairs, in order.
std::vector<std::pair<long long, long long>> decodedEdges(const Json& shape) {
    std::vector<std::pair<long long, long long>> edges;
    for (const Json& r : shape["shape"]["records"].items()) {
        if (r.has("delta")) edges.emplace_back(r["delta"]["x"].integer(), r["delta"]["y"].integer());
    }
    return edges;
}

TEST(ShapeTest, RectangleIsOneMoveAndFourEdges) {
    Shape s;
    s.rectangle(0, 0, 200, 100);
    ASSERT_EQ(s.shapeRecords.size(), 5);
    auto* move = dynamic_cast<StyleChangeRecord*>(s.shapeRecords.elementAt(0).get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->flags, StyleChangeRecord::MOVE_TO);
    EXPECT_EQ(move->deltaX, 0);
    EXPECT_EQ(move->deltaY, 0);
    struct {
        int type, dx, dy;
    } expected[] = {{StrightEdgeRecord::HORIZONTAL_LINE, 200, 0},
                    {StrightEdgeRecord::VERTICAL_LINE, 0, 100},
                    {StrightEdgeRecord::HORIZONTAL_LINE, -200, 0},
                    {StrightEdgeRecord::VERTICAL_LINE, 0, -100}};
    for (int i = 0; i < 4; ++i) {
        auto* e = dynamic_cast<StrightEdgeRecord*>(s.shapeRecords.elementAt(i + 1).get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, expected[i].type) << i;
        EXPECT_EQ(e->deltaX, expected[i].dx) << i;
        EXPECT_EQ(e->deltaY, expected[i].dy) << i;
    }
}

TEST(ShapeTest, StylesAndMoveGivenInARowShareOneRecord) {
    Shape s;
    int line = s.setLineStyle(std::make_shared<LineStyle>(20, AlphaColor(1, 2, 3)));
    auto fill = FillStyle::newSolid(AlphaColor(4, 5, 6));
    int f0 = s.setFillStyle0(fill);
    EXPECT_EQ(s.setFillStyle1(fill), f0);  // the same object keeps its number
    s.moveTo(10, 20);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(f0, 1);
    ASSERT_EQ(s.shapeRecords.size(), 1);
    EXPECT_EQ(s.getStyleChange().flags, 0x0F);
    s.lineTo(30, 20);
    s.setLineStyle(0);
    EXPECT_EQ(s.shapeRecords.size(), 3);
}

TEST(ShapeTest, EdgeBitCounts) {
    struct {
        StrightEdgeRecord edge;
        Bytes bits;
    } cases[] = {
        {StrightEdgeRecord::newHLine(1), {0xC4, 0x20}},     // 11 0001 00 001
        {StrightEdgeRecord::newHLine(4), {0xC8, 0x40}},     // 11 0010 00 0100
        {StrightEdgeRecord::newVLine(-1), {0xC5, 0xE0}},    // 11 0001 01 111
        {StrightEdgeRecord::newLine(3, -4), {0xCA, 0x78}},  // 11 0010 1 0011 1100
    };
    for (auto& c : cases) {
        FlashOutput out(10);
        c.edge.write(out, 0, 0);
        out.flushBits();
        EXPECT_EQ(out.toBytes(), c.bits) << c.edge.deltaX << "," << c.edge.deltaY;
    }
}

TEST(ShapeTest, StyleCountEscape) {
    Shape s;
    for (int i = 0; i < 255; ++i) s.shapeStyle.addFillStyle(FillStyle::newSolid(AlphaColor(i, 0, 0)));
    Bytes b = written(s);
    // header (6), id, empty bounds (2), then the escaped count
    ASSERT_GT(b.size(), 13u);
    EXPECT_EQ(Bytes(b.begin() + 10, b.begin() + 13), (Bytes{0xFF, 0xFF, 0x00}));
}

// Shapes we build, read back by the independent parser: styles, moves and every edge as written.
TEST(ShapeTest, BuiltShapesDecode) {
    auto bitmap = std::make_shared<FakeBitmap>();

    auto framed = std::make_shared<Shape>();
    framed->setFillStyle0(FillStyle::newClippedBitmap(bitmap));
    framed->setLineStyle(std::make_shared<LineStyle>(20, AlphaColor(255, 0, 0, 128)));
    framed->rectangle(Rect(-40, -40, 2040, 1040));
    framed->setBounds(Rect(-40, -40, 2040, 1040));

    // A bitmap 3300 pixels wide: its frame's edges are longer than one edge record holds.
    auto wide = std::make_shared<Shape>();
    wide->setFillStyle0(FillStyle::newSolid(AlphaColor(0, 0, 255)));
    wide->rectangle(0, 0, 66000, 200000);
    wide->line(0, 0, 140000, -70001);
    wide->setBounds(Rect(0, -70001, 140000, 200000));

    std::vector<std::shared_ptr<Shape>> shapes = {framed, wide, Shape::getEmptyShape()};
    std::vector<Bytes> movies;
    for (auto& s : shapes) movies.push_back(movieOf({written(*s)}));
    auto results = SwfCheck::checkMovies(movies);

    using Edges = std::vector<std::pair<long long, long long>>;
    const Edges expected[] = {
        {{2080, 0}, {0, 1080}, {-2080, 0}, {0, -1080}},
        {{33000, 0},
         {33000, 0},
         {0, 50000},
         {0, 50000},
         {0, 50000},
         {0, 50000},
         {-33000, 0},
         {-33000, 0},
         {0, -50000},
         {0, -50000},
         {0, -50000},
         {0, -50000},
         {46666, -23333},
         {46667, -23334},
         {46667, -23334}},
        {{0, 0}},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(results[i].ok) << results[i].error;
        const Json& tag = results[i].tags()[0];
        EXPECT_EQ(tag["type"].str(), "DefineShape") << results[i].json;
        EXPECT_EQ(decodedEdges(tag), expected[i]) << results[i].json;
    }
    const Json& empty = results[2].tags()[0]["shape"];
    EXPECT_EQ(empty["initialStyles"]["line"].size(), 1u) << results[2].json;
    EXPECT_EQ(empty["initialStyles"]["fill"].size(), 0u);
}

TEST(ShapeTest, ValuesBeyondTheirFieldsRaise) {
    Shape far;
    far.moveTo(0x40000000, 0);
    EXPECT_THROW(written(far), QEException);

    Shape badStyle;
    badStyle.setLineStyle(3);  // no such style: would not fit the bits of an empty list
    EXPECT_THROW(written(badStyle), QEException);
}

// --- shapes read from templates

class TemplateShapeTest : public ::testing::Test {
protected:
    void SetUp() override { dir.init(); }

    // A reader positioned after the tag's header that knows `bitmap` as character 7.
    std::unique_ptr<Parser> readerWithBitmap7(const Bytes& tag, int expectedCode) {
        auto p = std::make_unique<Parser>(tag);
        bitmap->setID(7);
        p->addDef(bitmap);
        EXPECT_EQ(p->getTag(), expectedCode);
        return p;
    }

    velumo_test::InstallDir dir;
    std::shared_ptr<FakeBitmap> bitmap = std::make_shared<FakeBitmap>();
};

// DefineShape2 (tag 22) with one clipped bitmap fill naming character 7, a line style, a move,
// a new-styles record with a second bitmap fill naming an unknown id, and an edge.
Bytes templateShape() {
    return {
        0xBF, 0x05, 0x1E, 0x00, 0x00, 0x00,  // tag 22, long form, 30 bytes
        0x03, 0x00,                          // id 3
        0x08, 0x00,                          // bounds: Nbits 1, all zero
        0x01, 0x41, 0x07, 0x00, 0x02, 0x00,  // one fill: clipped bitmap 7, identity matrix
        0x01, 0x14, 0x00, 0x01, 0x02, 0x03,  // one line: width 20, RGB
        0x11,                                // 1 fill bit, 1 line bit
        // style change: move (n=1: 0, 0), new styles; then the byte-aligned arrays
        0x44, 0x20, 0x01, 0x41, 0x63, 0x00, 0x02, 0x00,  // one fill: clipped bitmap 99 (unknown)
        0x00,                                            // no lines
        0x11,                                            // bits
        0xC4, 0x20,                                      // edge h +1
        0x00,                                            // end
    };
}

TEST_F(TemplateShapeTest, TemplateShapeKeepsItsBytesWithNewBitmapIds) {
    Bytes tag = templateShape();
    ASSERT_EQ(tag.size(), 6u + 30u);
    auto shape = LazyShape::parse(*readerWithBitmap7(tag, TAG_DEFINE_SHAPE2));
    EXPECT_EQ(shape->getID(), 3);
    ASSERT_EQ(shape->getBitmapRefs().size(), 2u);
    EXPECT_EQ(shape->getBitmapRefs()[0].bitmap, bitmap);
    EXPECT_EQ(shape->getBitmapRefs()[1].bitmap, nullptr);

    FlashOutput out(10);
    out.getObjID(bitmap);  // the bitmap is named first in the new movie: id 1, the shape id 2
    shape->write(out);
    Bytes expected = tag;
    expected[0] = 0x9E;  // short form now that the length fits
    expected.erase(expected.begin() + 2, expected.begin() + 6);
    expected[2] = 0x02;                  // shape id
    expected[8] = 0x01;                  // bitmap id
    expected[23] = expected[24] = 0xFF;  // unknown bitmap
    EXPECT_EQ(out.toBytes(), expected);

    auto result = SwfCheck::checkMovie(movieOf({out.toBytes()}));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(decodedEdges(result.tags()[0]).size(), 1u) << result.json;
}

TEST_F(TemplateShapeTest, TemplateMorphShapeBitmapIds) {
    Bytes tag = {
        0x97, 0x0B,                                      // tag 46, 23 bytes
        0x04, 0x00,                                      // id 4
        0x08, 0x00, 0x08, 0x00,                          // start and end bounds
        0x0A, 0x00, 0x00, 0x00,                          // offset of the end edges
        0x01, 0x40, 0x07, 0x00, 0x02, 0x00, 0x02, 0x00,  // tiled bitmap 7, two identity matrices
        0x00,                                            // no lines
        0x00, 0x00, 0x00, 0x00,                          // edges are not examined
    };
    auto shape = LazyMorphShape::parse(*readerWithBitmap7(tag, TAG_DEFINE_MORPH_SHAPE));
    ASSERT_EQ(shape->getBitmapRefs().size(), 1u);

    FlashOutput out(10);
    shape->write(out);  // the shape is named first this time: id 1, the bitmap 2
    Bytes expected = tag;
    expected[2] = 0x01;
    expected[14] = 0x02;
    EXPECT_EQ(out.toBytes(), expected);
}

// Through the reader and the writer: the bitmap is written before the shape that fills with it,
// both with fresh ids, and the shape's fill names the bitmap's new id.
TEST_F(TemplateShapeTest, TemplateMovieRoundTrip) {
    Bytes shape = templateShape();
    shape.erase(shape.begin(), shape.begin() + 8);  // header and id
    const Bytes lossless = {0x07, 0x00, 0x05, 0x01, 0x00, 0x01, 0x00, 0x78, 0x9C, 0x63,
                            0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01};
    // Bitmap 7 of the template; the shape's second fill names a character the movie lacks.
    velumo_test::TagList tags;
    tags.tag(TAG_DEFINE_BITS_LOSSLESS, lossless)
        .tag(TAG_DEFINE_SHAPE2, velumo_test::cat({velumo_test::u16(3), shape}))
        .place(3, 1)
        .showFrame()
        .end();
    Bytes movie = tags.movie(1);
    auto file = FlashFile::parse("shape.swf", FlashBuffer(movie));
    Bytes out = file->generate()->toBytes();

    auto result = SwfCheck::checkMovie(out);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(SwfCheck::tagTypes(result.tags()),
              (std::vector<std::string>{"DefineBitmap", "DefineShape", "PlaceObject", "ShowFrame"}))
        << result.json;
    const Json& bitmapTag = result.tags()[0];
    const Json& shapeTag = result.tags()[1];
    EXPECT_EQ(bitmapTag["id"].integer(), 1) << result.json;
    EXPECT_EQ(shapeTag["id"].integer(), 2);
    EXPECT_EQ(shapeTag["shape"]["initialStyles"]["fill"][0]["bitmapId"].integer(), 1) << result.json;
    EXPECT_EQ(decodedEdges(shapeTag).size(), 1u);
}

TEST_F(TemplateShapeTest, TemplateShapesCutShortRaise) {
    // The tag ends early, whatever the counts inside say; the following bytes are not its own.
    for (uint8_t length : {2, 4, 8, 17, 21, 28, 29}) {
        SCOPED_TRACE(static_cast<int>(length));
        Bytes cut = templateShape();
        cut[2] = length;
        Parser p(cut);
        p.getTag();
        EXPECT_THROW(p.readTag([&] { LazyShape::parse(p); }), QEException);
    }
}

}  // namespace
