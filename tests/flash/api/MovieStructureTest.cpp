/*
 * Checks how the movie writer lays out SWF tags and how those tags read back. A Script's generate
 * output starts with its frame count, and the tag list that follows is walked by readTags using
 * the library's own Parser. SwfCheck wraps the bytes in a movie header and validates them with an
 * independent checker that reports tags as JSON. Objects are written through FlashOutput, which
 * assigns fresh character ids in first-use order; they are parsed back after entering definitions
 * under those ids with Parser::addDef, so the pointers compare equal. Further tests cover QEMap
 * bucket growth and enumeration order, QEVector capacity and index errors, and per-output id
 * tables.
 */
#include <gtest/gtest.h>

#include <map>

#include "flash/api/AlphaColor.h"
#include "flash/api/ExportAssets.h"
#include "flash/api/FreeCharacter.h"
#include "flash/api/ImportAssets.h"
#include "flash/api/Instance.h"
#include "flash/api/QTMovie.h"
#include "flash/api/RemoveObject.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/api/action/ClipActions.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"
#include "flash/commands/GenericCommand.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "flash/util/QEMap.h"
#include "support/SwfCheck.h"

using namespace flash;
using Bytes = std::vector<uint8_t>;

namespace {

// The smallest valid DefineShape: empty bounds, no styles, only the end record.
class TestShape : public FlashDef {
public:
    // The id given here is only the object's own field; an output hands out its own ids when the
    // shape is written, so a shape built with 40 still appears as id 1 in the first test.
    explicit TestShape(int id = 0) { this->id = id; }
    int getTag() const override { return TAG_DEFINE_SHAPE; }
    bool _isConstant() override { return true; }
    // The length 8 given to writeTag must equal the bytes written after the header, because
    // readTags finds the next tag through the header's length.
    void write(FlashOutput& fob) override {
        fob.writeTag(TAG_DEFINE_SHAPE, 8);
        // Writes the id this output assigned to the shape, as a two-byte little-endian word, e.g.
        // {2, 0} for id 2 in the FlashOutput test.
        fob.writeDefID(*this);
        Rect().write(static_cast<FlashBuffer&>(fob));
        fob.writeByte(0);  // fill styles
        fob.writeByte(0);  // line styles
        fob.writeByte(0);  // fill and line index bits
        fob.writeByte(0);  // end of shape
    }
};

// Does nothing; it only marks an Instance as carrying a command, so the substitution test can show
// that apply leaves such placements alone.
class NoCommand : public GenericCommand {
public:
    void doCommand(FlashFile&, Context&, Script&, int) override {}
};

// A tag's code and the bytes of its body, header excluded.
struct Tag {
    int code;
    Bytes body;
};

// Our own reading of a tag list, for checks the independent parser cannot make (header form).
std::vector<Tag> readTags(const Bytes& bytes, int from = 0) {
    // The from offset skips bytes before the first header: 2 for a Script body's frame count, 4
    // inside a DefineSprite body for its id and frame count.
    Parser p(bytes);
    p.setPos(from);
    std::vector<Tag> tags;
    while (p.getPos() < p.getSize()) {
        int code = p.getTag();
        // The body runs from getTagDataPos to getTagEndPos, so short and long header forms yield
        // the same body bytes.
        tags.push_back({code, Bytes(bytes.begin() + p.getTagDataPos(), bytes.begin() + p.getTagEndPos())});
        p.skipLastTag();
        // Stopping at the end tag keeps trailing bytes from being read as tags; the end tag itself
        // is kept, so code lists end in 0.
        if (code == TAG_END) break;
    }
    return tags;
}

std::vector<int> codes(const std::vector<Tag>& tags) {
    std::vector<int> out;
    for (const auto& t : tags) out.push_back(t.code);
    return out;
}

// Each call uses a fresh output, so any definition the object names gets ids counted from an empty
// table.
Bytes written(FlashObject& o) {
    FlashOutput out(0);
    o.write(out);
    return out.toBytes();
}

// The bytes begin with the frame count as a 16-bit little-endian word, followed by the tag list.
Bytes mainBody(Script& s) {
    FlashOutput out(0);
    s.generate(out);
    return out.toBytes();
}

Bytes movie(Script& s) { return SwfCheck::wrapBody(mainBody(s)); }

// Reads one tag of the given bytes with the parse function of its class.
template <class F>
auto parseTag(const Bytes& bytes, F parse, Parser* with = nullptr) {
    Parser local(bytes);
    Parser& p = with ? *with : local;
    if (with) p.init(bytes, 0, static_cast<int>(bytes.size()));
    p.getTag();
    return parse(p);
}

}  // namespace

TEST(MovieStructure, DefinitionsAreWrittenOnceBeforeFirstUse) {
    auto shared = std::make_shared<TestShape>(40);
    auto inner = std::make_shared<TestShape>(41);
    // This shape is never placed, so no DefineShape is written for it; the code list holds only
    // two.
    auto unused = std::make_shared<TestShape>(42);
    auto sprite = std::make_shared<Script>(7, 1);
    sprite->newFrame()->addInstance(inner, 1, Matrix(), std::nullopt);

    Script main(3);
    main.setBackgroundColor(std::make_shared<SetBackgroundColor>(Color(0x336699)));
    main.newFrame()->addInstance(shared, 1, Matrix(), std::nullopt);
    main.newFrame()->addInstance(sprite, 2, Matrix(), std::nullopt);
    // Placing the shared shape again adds no second DefineShape: the third frame's tags are just
    // PlaceObject2 and ShowFrame.
    main.newFrame()->addInstance(shared, 3, Matrix(), std::nullopt);
    (void)unused;

    Bytes body = mainBody(main);
    // The little-endian word 3 matches the three frames added above.
    EXPECT_EQ(body[0] | body[1] << 8, 3);
    auto tags = readTags(body, 2);
    // These are SWF tag codes: 9 SetBackgroundColor, 2 DefineShape, 26 PlaceObject2, 1 ShowFrame,
    // 39 DefineSprite, 0 End. The inner shape's DefineShape comes right before the sprite that
    // needs it, not at the start of the movie.
    EXPECT_EQ(codes(tags), (std::vector<int>{9, 2, 26, 1, 2, 39, 26, 1, 26, 1, 0}));
    // Fresh ids in first-use order: the shape 1, the inner shape 2, the sprite 3.
    EXPECT_EQ(tags[1].body[0], 1);
    EXPECT_EQ(tags[4].body[0], 2);
    EXPECT_EQ(tags[5].body[0], 3);
    EXPECT_EQ(tags[8].body[3], 1);  // the frame-3 placement names the shape written for frame 1

    auto r = SwfCheck::checkMovie(SwfCheck::wrapBody(body));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.movie()["header"]["frameCount"].integer(), 3);
    EXPECT_EQ(SwfCheck::tagTypes(r.tags()),
              (std::vector<std::string>{"SetBackgroundColor", "DefineShape", "PlaceObject", "ShowFrame", "DefineShape",
                                        "DefineSprite", "PlaceObject", "ShowFrame", "PlaceObject", "ShowFrame"}));
    // Color(0x336699) gives a blue component of 0x99.
    EXPECT_EQ(r.tags()[0]["color"]["b"].integer(), 0x99);
    const Json& spriteTag = r.tags()[5];
    EXPECT_EQ(spriteTag["id"].integer(), 3);
    EXPECT_EQ(spriteTag["frameCount"].integer(), 1);
    EXPECT_EQ(SwfCheck::tagTypes(spriteTag["tags"]), (std::vector<std::string>{"PlaceObject", "ShowFrame"}));
    // The sprite's inner placement names id 2 and the outer one names the sprite's id 3, agreeing
    // with the raw bytes read above.
    EXPECT_EQ(spriteTag["tags"][0]["characterId"].integer(), 2);
    EXPECT_EQ(r.tags()[6]["characterId"].integer(), 3);
}

TEST(MovieStructure, PlaceObject2Forms) {
    auto shape = std::make_shared<TestShape>(5);
    CXForm tint;
    // Multiply terms are 8.8 fixed point, as the checker's epsilons show: 256 leaves a channel as
    // it is and 128 halves red.
    tint.setRMul(128);
    tint.setGMul(256);
    tint.setBMul(256);
    tint.setAMul(64);
    tint.setRAdd(-20);
    tint.setWithAlpha(true);
    Matrix moved;
    moved.translate(200, -40);
    // The checker reports this scale of 2 as 2 * 65536 epsilons, i.e. 16.16 fixed point.
    moved.setScaleX(2);

    struct Case {
        const char* name;
        std::function<void(Instance&)> setUp;
        Bytes header;  // expected header bytes
        int flags;
    };
    // Each case starts from the shape at depth 4 with an identity matrix and changes one thing.
    // Names of 8 and 9 characters straddle the two header forms: the 9-character name gets the
    // long form with a 4-byte length of 17. flags is the PlaceObject2 flag byte, whose bit 0 is
    // the move flag the checker reports as isUpdate.
    const Case cases[] = {
        {"name of 8", [](Instance& i) { i.name = "abcdefgh"; }, {0x90, 0x06}, 0x26},
        {"name of 9", [](Instance& i) { i.name = "abcdefghi"; }, {0xBF, 0x06, 17, 0, 0, 0}, 0x26},
        {"clip actions",
         [](Instance& i) { i.actions = std::make_shared<ClipActions>(); },
         {0xBF, 0x06, 13, 0, 0, 0},
         0x86},
        {"name and clip depth",
         [](Instance& i) {
             i.name = "mask";
             i.clip = 9;
         },
         {0x8E, 0x06},
         0x66},
        {"cxform ratio move",
         [&](Instance& i) {
             i.cxform = tint;
             i.ratio = 300;
             i.isMove = true;
         },
         {},
         0x1F},
        {"matrix only move",
         [&](Instance& i) {
             // Without a character the tag only alters what is already at depth 4, so this case's
             // movie has no DefineShape and the placement is its first tag.
             i.def = nullptr;
             i.matrix = moved;
             i.isMove = true;
         },
         {},
         0x05},
    };
    std::vector<Bytes> movies;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Instance inst;
        inst.def = shape;
        inst.depth = 4;
        inst.matrix = Matrix();
        c.setUp(inst);
        FlashOutput out(0);
        // Registers the shape first, so it takes id 1 in this output, the id the parser is told
        // below.
        out.getObjID(*shape);
        inst.write(out);
        Bytes bytes = out.toBytes();
        if (!c.header.empty()) {
            EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.header.size()), c.header);
        }
        // The flag byte follows the header: at index 6 after a 6-byte long header, otherwise at 2;
        // cases with an empty expected header use the short form.
        EXPECT_EQ(bytes[c.header.size() == 6 ? 6 : 2], c.flags);

        Parser p(bytes);
        // The parser resolves character ids through addDef, so the shape must carry the id the
        // output gave it for back->def to be the same pointer.
        shape->setID(1);  // the id it got in the output above
        p.addDef(shape);
        p.getTag();
        auto back = Instance::parse2(p);
        // parse2 must consume exactly the tag body; stopping short or running over means write and
        // parse2 disagree on the layout.
        EXPECT_EQ(p.getPos(), p.getTagEndPos());
        EXPECT_EQ(back->depth, 4);
        EXPECT_EQ(back->name, inst.name);
        EXPECT_EQ(back->clip, inst.clip);
        EXPECT_EQ(back->ratio, inst.ratio);
        EXPECT_EQ(back->isMove, inst.isMove);
        EXPECT_EQ(back->matrix, inst.matrix);
        EXPECT_EQ(back->cxform, inst.cxform);
        EXPECT_EQ(back->def, inst.def);
        EXPECT_EQ(back->actions != nullptr, inst.actions != nullptr);
        // written(*back) uses a fresh output where the shape again gets id 1, so the bytes must
        // match exactly.
        EXPECT_EQ(written(*back), bytes);

        Bytes tags = {};
        // Only cases that name a character need its DefineShape before the placement.
        if (inst.def) tags = written(*shape);
        FlashOutput frame(0);
        frame.writeArray(tags);
        frame.writeArray(bytes);
        frame.writeTag(TAG_SHOW_FRAME, 0);
        frame.writeTag(TAG_END, 0);
        // Clip actions are written in the form of SWF 5 (16-bit event flags).
        movies.push_back(SwfCheck::wrapTags(frame.bytes(), 1, inst.actions ? 5 : 6));
    }
    auto results = SwfCheck::checkMovies(movies);
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(results[i].ok) << results[i].error;
        const Json& tags = results[i].tags();
        // The checker's list omits the end tag, so the placement sits second to last, just before
        // ShowFrame.
        const Json& place = tags[tags.size() - 2];
        EXPECT_EQ(place["type"].str(), "PlaceObject");
        EXPECT_EQ(place["depth"].integer(), 4);
        EXPECT_EQ(place["isUpdate"].boolean(), (cases[i].flags & 1) != 0) << results[i].json;
    }
    // Index 1 because the DefineShape is tag 0 in this case's movie.
    const Json& named = results[3].tags()[1];
    EXPECT_EQ(named["name"].str(), "mask");
    EXPECT_EQ(named["clipDepth"].integer(), 9);
    const Json& tinted = results[4].tags()[1];
    EXPECT_EQ(tinted["ratio"].integer(), 300);
    EXPECT_EQ(tinted["colorTransform"]["redMult"]["epsilons"].integer(), 128) << results[4].json;
    EXPECT_EQ(tinted["colorTransform"]["alphaMult"]["epsilons"].integer(), 64);
    EXPECT_EQ(tinted["colorTransform"]["redAdd"].integer(), -20);
    // The matrix-only case has no DefineShape, so its placement is tag 0.
    const Json& m = results[5].tags()[0]["matrix"];
    EXPECT_EQ(m["translateX"].integer(), 200) << results[5].json;
    EXPECT_EQ(m["translateY"].integer(), -40);
    EXPECT_EQ(m["scaleX"]["epsilons"].integer(), 2 * 65536);
}

TEST(MovieStructure, PlaceObjectIsWrittenBackAsPlaceObject2WithAlphaTerms) {
    auto shape = std::make_shared<TestShape>(3);
    // PlaceObject: id 3, depth 2, identity matrix, CXFORM with add terms only (r +8, g 0, b -8).
    FlashOutput tag(0);
    // Of the body length 9, the character id and depth take 2 bytes each, leaving 5 for the matrix
    // and colour transform.
    tag.writeTag(TAG_PLACE_OBJECT, 9);
    tag.writeWord(3);
    tag.writeWord(2);
    Matrix().write(static_cast<FlashBuffer&>(tag));
    CXForm add;
    add.setRAdd(8);
    add.setBAdd(-8);
    add.write(static_cast<FlashBuffer&>(tag));
    Parser p(tag.toBytes());
    p.addDef(shape);
    p.getTag();
    // The id 3 in the body resolves to the shape entered with addDef, which keeps its own id 3 in
    // this parser.
    auto inst = Instance::parse(p);
    EXPECT_EQ(p.getPos(), p.getTagEndPos());
    EXPECT_EQ(inst->def, shape);
    ASSERT_TRUE(inst->cxform.has_value());
    // A CXFORM with add terms only reads back with multiply 256, the identity value.
    EXPECT_EQ(inst->cxform->getRMul(), 256);

    // Without the colour transform the tag ends after the matrix.
    Bytes bare = {0x06, 0x01, 3, 0, 2, 0, 0x02, 0x00};
    Parser q(bare);
    q.addDef(shape);
    q.getTag();
    EXPECT_FALSE(Instance::parse(q)->cxform.has_value());

    Script main(1);
    main.newFrame()->addFlashObject(inst);
    // Writing the parsed PlaceObject through a Script gives code 26, PlaceObject2, with the
    // shape's DefineShape written first.
    auto tags = readTags(mainBody(main), 2);
    ASSERT_EQ(codes(tags), (std::vector<int>{2, 26, 1, 0}));
    EXPECT_EQ(tags[1].body[0], 0x0E);  // cxform, matrix, character

    auto r = SwfCheck::checkMovie(movie(main));
    ASSERT_TRUE(r.ok) << r.error;
    const Json& cx = r.tags()[1]["colorTransform"];
    EXPECT_EQ(cx["redAdd"].integer(), 8) << r.json;
    EXPECT_EQ(cx["blueAdd"].integer(), -8);
    // The alpha terms, absent from the source tag, are written as identity: add 0 and multiply
    // 256.
    EXPECT_EQ(cx["alphaAdd"].integer(), 0);
    EXPECT_EQ(cx["redMult"]["epsilons"].integer(), 256);
    EXPECT_EQ(cx["alphaMult"]["epsilons"].integer(), 256);
}

TEST(MovieStructure, FrameObjectsGoldenBytesAndRoundTrip) {
    auto shape = std::make_shared<TestShape>(9);
    Frame f;
    // removeInstance with only a depth adds a RemoveObject2 whose body is the depth 5 as a 16-bit
    // word.
    f.removeInstance(5);
    EXPECT_EQ(written(*f.getFlashObjectAt(0)), (Bytes{0x02, 0x07, 5, 0}));

    f.setName("intro");
    FlashOutput out(0);
    f.write(out);
    // The frame writes its label tag with "intro" and a terminating zero first, then the removal,
    // then ShowFrame.
    EXPECT_EQ(out.toBytes(), (Bytes{0xC6, 0x0A, 'i', 'n', 't', 'r', 'o', 0, 0x02, 0x07, 5, 0, 0x40, 0x00}));

    struct Case {
        const char* name;
        std::shared_ptr<FlashObject> object;
        Bytes bytes;  // with the shape as character id 1
        std::function<std::shared_ptr<FlashObject>(Parser&)> parse;
    };
    // RemoveObject with a character writes the tag with id and depth; with nullptr it writes
    // RemoveObject2 with the depth only. SetBackgroundColor writes three colour bytes, so the 4 of
    // AlphaColor(1, 2, 3, 4) does not appear.
    const Case cases[] = {
        {"RemoveObject", std::make_shared<RemoveObject>(shape, 7), {0x44, 0x01, 1, 0, 7, 0}, RemoveObject::parse},
        {"RemoveObject2", std::make_shared<RemoveObject>(nullptr, 7), {0x02, 0x07, 7, 0}, RemoveObject::parse2},
        {"SetBackgroundColor",
         std::make_shared<SetBackgroundColor>(AlphaColor(1, 2, 3, 4)),
         {0x43, 0x02, 1, 2, 3},
         SetBackgroundColor::parse},
        {"FreeCharacter", std::make_shared<FreeCharacter>(shape), {0xC2, 0x00, 1, 0}, FreeCharacter::parse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlashOutput o(0);
        o.getObjID(*shape);
        c.object->write(o);
        EXPECT_EQ(o.toBytes(), c.bytes);
        Parser p(c.bytes);
        shape->setID(1);
        p.addDef(shape);
        p.getTag();
        auto back = c.parse(p);
        EXPECT_EQ(p.getPos(), p.getTagEndPos());
        // A fresh output also gives the shape id 1, but only the length is compared here; the
        // exact bytes are checked next with the shape registered first.
        EXPECT_EQ(written(*back).size(), c.bytes.size());
        FlashOutput again(0);
        again.getObjID(*shape);
        back->write(again);
        EXPECT_EQ(again.toBytes(), c.bytes);
    }
}

// An export list naming a sprite before the shape it shows: the shape, collected for the list
// but not written yet, must still come before the sprite.
TEST(MovieStructure, DefinitionCollectedEarlierIsWrittenBeforeALaterNeed) {
    auto shape = std::make_shared<TestShape>(12);
    auto sprite = std::make_shared<Script>(7, 1);
    sprite->newFrame()->addInstance(shape, 1, Matrix(), std::nullopt);
    auto exported = std::make_shared<ExportAssets>();
    exported->defs.emplace();
    exported->names.emplace();
    // The sprite is listed before the shape it shows, so the shape is collected for the list after
    // the sprite that needs it.
    exported->defs->addElement(sprite);
    exported->names->addElement("clip");
    exported->defs->addElement(shape);
    exported->names->addElement("star");

    Script main(1);
    main.newFrame()->addFlashObject(exported);
    auto r = SwfCheck::checkMovie(movie(main));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(SwfCheck::tagTypes(r.tags()),
              (std::vector<std::string>{"DefineShape", "DefineSprite", "ExportAssets", "ShowFrame"}));
    // The sprite's inner placement uses the id assigned to the shape, which ties the two tags
    // together.
    EXPECT_EQ(r.tags()[1]["tags"][0]["characterId"].integer(), r.tags()[0]["id"].integer());
}

TEST(MovieStructure, AssetsAndMoviesRoundTripThroughTheChecker) {
    auto shape = std::make_shared<TestShape>(12);
    auto exported = std::make_shared<ExportAssets>();
    exported->defs.emplace();
    exported->names.emplace();
    exported->defs->addElement(shape);
    exported->names->addElement("star");

    auto imported = std::make_shared<ImportAssets>();
    imported->url = "library.swf";
    imported->defs.emplace();
    imported->names.emplace();
    // In the output this character takes id 1 from the import, as the ImportAssets bytes below
    // show.
    auto outside = std::make_shared<ImportedDef>(30);
    imported->defs->addElement(outside);
    imported->names->addElement("moon");

    auto qt = std::make_shared<QTMovie>();
    qt->setUrl("clip.mov");

    Script main(2);
    auto f1 = main.newFrame();
    f1->addFlashObject(imported);
    f1->addFlashObject(exported);
    // Placing the imported character adds only a PlaceObject2, since it has no defining tag.
    f1->addInstance(outside, 1, std::nullopt, std::nullopt);
    main.newFrame()->addInstance(qt, 2, std::nullopt, std::nullopt);

    Bytes body = mainBody(main);
    auto tags = readTags(body, 2);
    // The imported character takes its id at the import; it writes no tag of its own.
    EXPECT_EQ(codes(tags), (std::vector<int>{57, 2, 56, 26, 1, 38, 26, 1, 0}));
    // The ImportAssets body holds the URL with its terminating zero, a count of 1, then id 1 and
    // the name "moon".
    EXPECT_EQ(tags[0].body,
              (Bytes{'l', 'i', 'b', 'r', 'a', 'r', 'y', '.', 's', 'w', 'f', 0, 1, 0, 1, 0, 'm', 'o', 'o', 'n', 0}));
    // The export names the shape under id 2, the next id after the import's 1.
    EXPECT_EQ(tags[2].body, (Bytes{1, 0, 2, 0, 's', 't', 'a', 'r', 0}));
    // The QuickTime movie tag holds id 3, then the URL with its terminating zero.
    EXPECT_EQ(tags[5].body, (Bytes{3, 0, 'c', 'l', 'i', 'p', '.', 'm', 'o', 'v', 0}));

    // Our own reading gives the same objects back.
    Parser p(body);
    p.setPos(2);
    p.getTag();
    // Parsing the import registers its definition in the parser under id 1, so getDef(1) returns
    // the same object.
    auto ia = ImportAssets::parse(p);
    EXPECT_EQ(ia->url, "library.swf");
    ASSERT_EQ(ia->defs->size(), 1);
    EXPECT_EQ(p.getDef(1), ia->defs->elementAt(0));
    EXPECT_EQ(ia->names->elementAt(0), "moon");
    // The DefineShape is skipped unread, so the parser never learns id 2.
    p.skipLastTag();
    p.getTag();
    p.skipLastTag();
    p.getTag();
    auto ea = ExportAssets::parse(p);
    EXPECT_EQ(ea->names->elementAt(0), "star");
    EXPECT_EQ(ea->defs->elementAt(0), nullptr);  // the shape was not entered in this parser
    // Steps over ExportAssets, PlaceObject2 and ShowFrame to reach the QuickTime movie tag, code
    // 38.
    for (int i = 0; i < 3; ++i) {
        p.skipLastTag();
        p.getTag();
    }
    auto movieDef = QTMovie::parse(p);
    EXPECT_EQ(movieDef->getID(), 3);
    EXPECT_EQ(movieDef->getUrl(), "clip.mov");

    // Lists left absent or uneven cannot be written.
    ExportAssets unfilled;
    // Both lists are empty optionals here, and writing throws.
    EXPECT_THROW(written(unfilled), QEException);
    // Two names for one definition leave the lists uneven, which also throws.
    exported->names->addElement("extra");
    EXPECT_THROW(written(*exported), QEException);

    auto r = SwfCheck::checkMovie(SwfCheck::wrapBody(body));
    ASSERT_TRUE(r.ok) << r.error;
    const Json& t = r.tags();
    EXPECT_EQ(t[0]["type"].str(), "ImportAssets") << r.json;
    EXPECT_EQ(t[0]["url"].str(), "library.swf");
    EXPECT_EQ(t[0]["assets"][0]["name"].str(), "moon");
    EXPECT_EQ(t[0]["assets"][0]["id"].integer(), 1);
    EXPECT_EQ(t[2]["type"].str(), "ExportAssets");
    EXPECT_EQ(t[2]["assets"][0]["name"].str(), "star");
    // The checker's ids 1 and 2 agree with the raw bytes checked above.
    EXPECT_EQ(t[2]["assets"][0]["id"].integer(), 2);
}

TEST(MovieStructure, SpriteWritesObjectsAfterItsLastFrameFirstMainMovieDropsThem) {
    auto shape = std::make_shared<TestShape>(1);
    auto sprite = std::make_shared<Script>(4, 1);
    sprite->newFrame()->removeInstance(3);
    auto trailing = std::make_shared<Instance>();
    trailing->def = shape;
    trailing->depth = 6;
    // A placement added to the sprite's zero frame; the inner codes show it written ahead of the
    // frame's own removal and ShowFrame.
    sprite->getZeroFrame().addElement(trailing);

    Script main(1);
    // This removal in the main movie's zero frame appears nowhere in the main code list.
    main.getZeroFrame().addElement(std::make_shared<RemoveObject>(nullptr, 9));
    main.newFrame()->addInstance(sprite, 1, std::nullopt, std::nullopt);
    auto tags = readTags(mainBody(main), 2);
    // The trailing placement's shape is written before the sprite that names it.
    ASSERT_EQ(codes(tags), (std::vector<int>{2, 39, 26, 1, 0}));
    // Offset 4 skips the sprite's id and frame-count words.
    auto inner = readTags(tags[1].body, 4);
    EXPECT_EQ(codes(inner), (std::vector<int>{26, 28, 1, 0}));
}

TEST(MovieStructure, NestingDeeperThanTheCollectorFails) {
    // A chain of sprites, each placing the next; the last places a shape.
    auto chain = [](int sprites) {
        std::shared_ptr<FlashDef> inner = std::make_shared<TestShape>();
        for (int i = 0; i < sprites; ++i) {
            auto s = std::make_shared<Script>(1);
            s->newFrame()->addInstance(inner, 1, std::nullopt, std::nullopt);
            inner = s;
        }
        auto main = std::make_shared<Script>(1);
        main->newFrame()->addInstance(inner, 1, std::nullopt, std::nullopt);
        return main;
    };
    // The placement takes level 0, 19 definitions below it levels 1..19.
    auto ok = chain(18);
    auto tags = readTags(mainBody(*ok), 2);
    // 18 sprites and the shape are 19 definition tags; one placement, one ShowFrame and the end
    // tag make 22.
    EXPECT_EQ(tags.size(), 19u + 3u);
    auto tooDeep = chain(19);
    // With 19 sprites there are 20 definitions, so the deepest falls at level 20, past the 19
    // levels the collector takes, and generate throws.
    EXPECT_THROW(mainBody(*tooDeep), QEException);
}

TEST(MovieStructure, ConstancyAndSubstitution) {
    EXPECT_TRUE(Frame().isConstant());
    Script empty(0);
    // A script with no frames counts as constant.
    EXPECT_TRUE(empty.isConstant());

    auto sprite = std::make_shared<Script>(1);
    auto placed = sprite->newFrame()->addInstance(std::make_shared<TestShape>(), 1, std::nullopt, std::nullopt);
    // The placeholder in the name makes this placement non-constant, and through its sprite the
    // placement of that sprite too.
    placed->name = "clip_{n}";
    auto qt = std::make_shared<QTMovie>();
    qt->setUrl("{base}/a.mov");

    Script main(2);
    auto frame = main.newFrame();
    frame->setName("go_{n}");
    auto top = frame->addInstance(sprite, 1, std::nullopt, std::nullopt);
    main.newFrame()->addInstance(qt, 2, std::nullopt, std::nullopt);

    EXPECT_FALSE(placed->isConstant());
    EXPECT_FALSE(top->isConstant());  // through the sprite it places
    EXPECT_FALSE(main.isConstant());

    StandardContext c;
    c.setValue("n", "7");
    c.setValue("base", "http://x");
    // apply substitutes from the context into frame labels, names nested inside sprites and
    // QuickTime URLs alike, e.g. "clip_{n}" with n = 7 becomes "clip_7".
    main.apply(c);
    EXPECT_EQ(frame->getName(), "go_7");
    EXPECT_EQ(placed->name, "clip_7");
    EXPECT_EQ(qt->getUrl(), "http://x/a.mov");

    // A placement with a command is left for the command.
    Instance withCommand;
    withCommand.name = "{n}";
    withCommand.setCommand(std::make_shared<NoCommand>());
    EXPECT_FALSE(withCommand.isConstant());
    withCommand.apply(c);
    EXPECT_EQ(withCommand.name, "{n}");

    // A label alone makes its frame non-constant.
    Frame labelled;
    labelled.setName("{x}");
    EXPECT_FALSE(labelled.isConstant());
}

TEST(QEMap, GrowthAndEnumerationOrder) {
    QEMap map;
    std::vector<std::shared_ptr<FlashDef>> defs;
    for (int i = 0; i < 194; ++i) {
        defs.push_back(std::make_shared<TestShape>(i * 257));  // all in bucket 0 at first
        map.add(defs.back());
        if (i == 192) {
            // After 193 entries the table still has 257 buckets; the 194th add grows it to 515,
            // which is 2 × 257 + 1.
            EXPECT_EQ(map.bucketCount(), 257);
        }
    }
    EXPECT_EQ(map.bucketCount(), 515);
    // 386 is 515 × 3/4 rounded down.
    EXPECT_EQ(map.getLimit(), 386);
    EXPECT_EQ(map.size(), 194);

    // Small table: newest first within a chain, buckets upward.
    QEMap small;
    auto a = std::make_shared<TestShape>(1), b = std::make_shared<TestShape>(258), c = std::make_shared<TestShape>(2);
    auto a2 = std::make_shared<TestShape>(1);
    small.add(a);
    small.add(c);
    // Keys 1 and 258 both fall in bucket 1 of 257 and key 2 in bucket 2, so values() yields bucket
    // 1 newest first (a2, b, a), then c.
    small.add(b);
    // A second definition with key 1 is kept alongside the first, and get returns the newer one.
    small.add(a2);
    EXPECT_EQ(small.values(), (std::vector<std::shared_ptr<FlashDef>>{a2, b, a, c}));
    EXPECT_EQ(small.get(1), a2);
    EXPECT_EQ(small.get(3), nullptr);
    small.clear();
    EXPECT_EQ(small.size(), 0);
    EXPECT_EQ(small.get(1), nullptr);
}

TEST(QEMap, RehashReversesChains) {
    // Keys 0, 257, 514 share bucket 0 of 257; 193 fillers force growth to 515 buckets.
    QEMap map;
    std::vector<std::shared_ptr<FlashDef>> keep;
    auto put = [&](int key) {
        keep.push_back(std::make_shared<TestShape>(key));
        map.add(keep.back());
    };
    put(0);
    put(515);
    put(1030);  // after growth all three land in bucket 0 of 515
    // The three keyed entries plus 191 fillers make 194, the count at which the test above saw
    // growth to 515 buckets.
    for (int i = 0; i < 191; ++i) put(1 + i);
    ASSERT_EQ(map.bucketCount(), 515);
    std::vector<int> order;
    for (const auto& d : map.values()) {
        // Only multiples of 515 are kept, so the comparison sees just the order of bucket 0's
        // chain.
        if (d->getID() % 515 == 0) order.push_back(d->getID());
    }
    // Chain before growth: 1030, 515, 0 (newest first); moved from its head, each to the head.
    EXPECT_EQ(order, (std::vector<int>{0, 515, 1030}));
}

TEST(QEVector, GrowthAndIndexErrors) {
    QEVector<int> v(1);
    EXPECT_EQ(v.capacity(), 1);
    v.addElement(1);
    v.addElement(2);  // index 1 reaches the capacity: 2 * 1
    EXPECT_EQ(v.capacity(), 2);
    v.addElement(3);
    EXPECT_EQ(v.capacity(), 4);
    // Setting index 10 past the end extends the size to 11.
    v.setElementAt(9, 10);
    EXPECT_EQ(v.size(), 11);
    EXPECT_EQ(v.elementAt(10), 9);
    try {
        v.elementAt(11);
        FAIL();
    } catch (const QEException& e) {
        EXPECT_EQ(e.getMessageKey(), "indexOutOfRange");
        // The index error gives the index and the size: "11 >= 11".
        EXPECT_EQ(e.getParameters()->at(0), "11 >= 11");
    }
    QEVector<int> copy(v);
    // The copy gets capacity 12 for its 11 elements.
    EXPECT_EQ(copy.capacity(), 12);
    v.reset();
    EXPECT_EQ(v.size(), 0);
    // Resetting v leaves the copy's elements in place.
    EXPECT_EQ(copy.size(), 11);
}

TEST(FlashOutput, CharacterIdsPerOutput) {
    auto a = std::make_shared<TestShape>(50), b = std::make_shared<TestShape>(60);
    FlashOutput main(0), other(0);
    // sub is built on main and shares its id table: a gets 2 through sub, and main then reports
    // the same 2.
    FlashOutput sub(main, 0);
    EXPECT_EQ(main.getObjID(*b), 1);
    EXPECT_EQ(sub.getObjID(*a), 2);
    EXPECT_EQ(main.getObjID(*a), 2);
    EXPECT_EQ(main.getObjID(*b), 1);
    // other keeps its own table, so a gets 1 there.
    EXPECT_EQ(other.getObjID(*a), 1);
    sub.writeDefID(a);
    EXPECT_EQ(sub.toBytes(), (Bytes{2, 0}));
    // Writing the id of a null definition throws.
    EXPECT_THROW(sub.writeDefID(std::shared_ptr<FlashDef>()), QEException);
}

TEST(MovieStructure, CheckerRejectsABrokenMovie) {
    Script main(1);
    main.newFrame()->addInstance(std::make_shared<TestShape>(), 1, Matrix(), std::nullopt);
    Bytes good = movie(main);
    Bytes cut(good.begin(), good.end() - 9);  // into the placement
    // Byte 4 starts the header's 32-bit file length; setting its low byte to the new size keeps
    // the header consistent for a file under 256 bytes, so the checker must reject the movie
    // because of the cut tag.
    cut[4] = static_cast<uint8_t>(cut.size());
    auto results = SwfCheck::checkMovies({good, cut});
    EXPECT_TRUE(results[0].ok) << results[0].error;
    EXPECT_FALSE(results[1].ok) << results[1].json;
}
