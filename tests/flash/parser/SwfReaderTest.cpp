#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/ErrorKey.h"
#include "support/InstallDir.h"
#include "support/JpegMaker.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/cache/CommandCache.h"
#include "flash/commands/GenericCommand.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/image/JPEGBitmap.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/api/text/Text.h"
#include "flash/parser/KeptDef.h"
#include "flash/parser/KeptFrames.h"
#include "flash/parser/Parser.h"
#include "flash/parser/Tag.h"
#include "flash/parser/UnparsedTag.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

using namespace flash;
using namespace velumo_test;

namespace {

// Every shipped message renders as its key and its parameters, so tests can compare the log exactly.
std::string keyMessages() {
    std::ifstream in(std::string(VELUMO_SOURCE_DIR) + "/system/bin/messages.txt", std::ios::binary);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(','));
        if (key.empty()) continue;
        out += key + ", 0, " + key;
        for (char n = '0'; n <= '9'; ++n) {
            if (line.find(std::string("&") + n) != std::string::npos) out += std::string(" &") + n;
        }
        out += "\n";
    }
    return out;
}

class ProbeCommand : public GenericCommand {
public:
    void doCommand(FlashFile&, Context&, Script&, int) override {}
};

class SwfReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.init();
        log = dir.collectLog();
    }
    std::vector<std::string> logged() const { return log->lines; }
    InstallDir dir{keyMessages()};
    std::shared_ptr<CollectingLogger> log;
};

// The movie without its last n bytes, its declared length matching.
Bytes cutShort(Bytes swf, size_t n) {
    swf.resize(swf.size() - n);
    Bytes len = u32(static_cast<uint32_t>(swf.size()));
    std::copy(len.begin(), len.end(), swf.begin() + 4);
    return swf;
}

Bytes header(const char* sig, uint32_t declared) { return cat({Bytes(sig, sig + 3), u8(6), u32(declared)}); }

// Where the tag after `before` starts in a movie made by TagList::movie, as the reader says it.
std::string offsetAfter(const TagList& before) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%zx", TagList().movie(1).size() + before.bytes().size());
    return hex;
}

}  // namespace

// The header checks of the stream entry, and what the buffer entry skips.
TEST_F(SwfReaderTest, HeaderChecks) {
    Bytes good = TagList().showFrame().end().movie(1);
    Bytes cut(good.begin(), good.end() - 1);
    Bytes huge = good;
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;  // claims 4 GB; must not allocate it
    Bytes compressed = good;
    compressed[0] = 'C';
    struct Case {
        const char* what;
        Bytes bytes;
        const char* key;
    } cases[] = {
        {"fewer than 8 bytes", {'F', 'W', 'S', 6, 30}, "cantReadHeader"},
        {"compressed", compressed, "illegalHeader"},
        {"declared length 20", cat({header("FWS", 20), Bytes(20, 0)}), "fileTooShort"},
        {"declared beyond the data", cut, "fileTooShort"},
        {"declared 4 GB", huge, "fileTooShort"},
        {"valid", good, ""},
        {"bytes after the declared end are ignored", cat({good, Bytes(100, 0xEE)}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorKey([&] { readMovie(c.bytes); }), c.key) << c.what;
    }
    try {
        readMovie(compressed, "dir/x.swf");
        FAIL();
    } catch (const QEException& e) {
        ASSERT_TRUE(e.getParameters());
        EXPECT_EQ(e.getParameters()->at(0), FlashFile::newFlashFileForParse("dir/x.swf")->getFullName());
    }
    // The buffer entry checks no signature.
    Bytes noSignature = good;
    noSignature[0] = 'X';
    auto file = FlashFile::parse("b.swf", FlashBuffer(noSignature));
    EXPECT_EQ(file->getMainScript()->getFrameCount(), 1);
}

// A stream that can neither seek nor say what it holds, and hands out its bytes a few at a time,
// as a pipe does: the movie is still read whole, and a declared length beyond its bytes fails.
TEST_F(SwfReaderTest, StreamsThatCannotTellTheirLength) {
    class Trickle : public std::streambuf {
    public:
        explicit Trickle(Bytes b) : bytes(std::move(b)) {}

    protected:
        int_type underflow() override {
            if (at >= bytes.size()) return traits_type::eof();
            const size_t n = std::min<size_t>(1000, bytes.size() - at);
            char* p = reinterpret_cast<char*>(bytes.data() + at);
            setg(p, p, p + n);
            at += n;
            return traits_type::to_int_type(*p);
        }
        std::streamsize showmanyc() override { return 0; }

    private:
        Bytes bytes;
        size_t at = 0;
    };
    struct Stream : std::istream {
        explicit Stream(Bytes b) : std::istream(nullptr), buf(std::move(b)) { rdbuf(&buf); }
        Trickle buf;
    };
    TagList tags;
    for (int i = 0; i < 5000; ++i) tags.shape(i + 1).place2(i + 1, i + 1, "s" + std::to_string(i));
    const Bytes swf = tags.showFrame().end().movie(1);
    ASSERT_GT(swf.size(), 128u * 1024) << "more than the first read asks for";
    auto file = FlashFile::parse("pipe.swf", std::make_unique<Stream>(swf));
    EXPECT_EQ(writeMovie(*file), rewriteMovie(swf));
    Bytes longer = swf;
    longer[4] = static_cast<uint8_t>(longer[4] + 1);
    EXPECT_EQ(errorKey([&] { FlashFile::parse("pipe.swf", std::make_unique<Stream>(longer)); }), "fileTooShort");
}

TEST_F(SwfReaderTest, HeaderValuesSurviveAWrite) {
    Bytes swf = SwfCheck::wrapBody(cat({u16(0), TagList().end().bytes()}), 12345, 678, 0x1880, 7);
    auto file = readMovie(swf);
    EXPECT_EQ(file->getVersion(), 7);
    EXPECT_EQ(file->getFrameSize(), Rect(0, 0, 12345, 678));
    EXPECT_EQ(file->getFrameRate(), 0x1880);
    EXPECT_EQ(writeMovie(*file), swf);
}

// The reader makes a movie's objects in memory of its own: objects kept after the movie and its
// reader are gone still work, and write the same tags.
TEST_F(SwfReaderTest, ObjectsOutliveTheirMovie) {
    TagList inner;
    inner.place2(1, 1, "shape").tag(12, {0x07, 0x00}).showFrame().end();
    TagList main;
    main.shape(1).sprite(2, 1, inner).place2(2, 1, "clip").showFrame().end();
    auto file = readMovie(main.movie(1));
    const Bytes written = writeMovie(*file);
    std::shared_ptr<Script> script = file->getMainScript();
    file.reset();
    FlashOutput out(64);
    script->generate(out);
    const Bytes body = out.toBytes();
    ASSERT_LE(body.size(), written.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(body.size()), written.end()), body);
}

// The reader reads in place over the movie's bytes and keeps shapes, action blocks, held sprites
// and kept buttons as slices of them. Those stay valid when the movie, its reader and the bytes
// handed to it are gone, and a buffer changed by its owner right after the reading changes none
// of them; a held sprite still opens from them.
TEST_F(SwfReaderTest, KeptBytesOutliveTheBytesRead) {
    TagList inner;
    inner.place2(1, 1, "shape").tag(12, Bytes(KeptFrames::kMinBytes, 0)).showFrame().end();
    const TagList plain = TagList().shape(1).sprite(2, 1, inner).place2(2, 1, "clip").doAction();
    const Bytes button = cat({u16(4), u8(0), u16(0), u8(0x2F), u16(1), u16(1), identityMatrix(), u8(0), u8(3), u8(0)});
    const TagList withButton = TagList(plain).tag(34, button).tag(23, cat({u16(4), redAddCXForm()})).place(4, 2);
    for (const TagList& tags : {plain, withButton}) {
        const Bytes swf = TagList(tags).showFrame().end().movie(1);
        const Bytes written = rewriteMovie(swf);
        struct Case {
            const char* what;
            std::function<std::shared_ptr<FlashFile>()> read;
        } cases[] = {
            {"a stream", [&] { return readMovie(swf); }},
            {"a buffer changed after the reading",
             [&] {
                 FlashBuffer buf(swf);
                 auto file = FlashFile::parse("t.swf", buf);
                 std::fill(buf.getBuf(), buf.getBuf() + buf.getSize(), 0xEE);
                 return file;
             }},
            {"an array handed to the reader",
             [&] {
                 auto file = FlashFile::newFlashFileForParse("t.swf");
                 Parser p;
                 p.parseBuffer(swf, *file);
                 return file;
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto file = c.read();
            auto sprite = std::dynamic_pointer_cast<Script>(file->getDefsByID().get(2));
            ASSERT_TRUE(sprite && sprite->isKept());
            if (&tags == &withButton) {
                ASSERT_TRUE(std::dynamic_pointer_cast<KeptDef>(file->getDefsByID().get(4)));
            }
            std::shared_ptr<Script> script = file->getMainScript();
            file.reset();
            for (const char* when : {"held", "opened"}) {
                FlashOutput out(0);
                script->generate(out);
                const Bytes body = out.toBytes();
                ASSERT_LE(body.size(), written.size());
                EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(body.size()), written.end()), body) << when;
                sprite->getFrameAt(0);
            }
            EXPECT_FALSE(sprite->isKept());
        }
    }
}

// JPEG and lossless bitmaps, their shared tables, event and stream sounds and unknown tags keep
// their bytes as slices of the movie's, without a copy. Such an object, kept alone, stays valid
// once the movie, its reader and the bytes handed to it are gone (the sanitizers see any read of
// freed memory), and still writes the tag it was read from.
TEST_F(SwfReaderTest, MarkedBytesOutliveTheBytesRead) {
    const std::vector<uint8_t> jpeg = makeJpeg(8, 8);
    const Bytes zlib = {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01};  // four zero bytes
    const Bytes tables = TagList().tag(8, {0xFF, 0xD8, 0xFF, 0xD9}).bytes();
    // Definitions 1 to 4, then the frame's objects, each tag as read and as written back alone.
    const Bytes tags[] = {
        TagList().tag(6, cat({u16(1), {0xFF, 0xD8, 0xFF, 0xD9}})).bytes(),
        TagList().tag(21, cat({u16(2), Bytes(jpeg.begin(), jpeg.end())})).bytes(),
        TagList().tag(20, cat({u16(3), u8(5), u16(1), u16(1), zlib}), true).bytes(),
        TagList().tag(14, cat({u16(4), u8(0x2E), u32(3), {1, 2, 3, 4, 5, 6}})).bytes(),
        TagList().tag(18, cat({u8(0x0A), u8(0x12), u16(100), {0x11, 0x22}})).bytes(),
        TagList().tag(19, {9, 8, 7, 6, 5}).bytes(),
        TagList().tag(60, {0xAB, 0xCD}).bytes(),
    };
    TagList movie;
    movie.append(tables);
    for (const Bytes& t : tags) movie.append(t);
    const Bytes swf = movie.showFrame().end().movie(1);
    // Each object alone: any one that shares the movie's bytes keeps all of them.
    for (size_t i = 0; i < std::size(tags); ++i) {
        for (const char* how : {"a stream", "a buffer changed after the reading"}) {
            SCOPED_TRACE(std::string(how) + ", tag " + std::to_string(i));
            std::shared_ptr<FlashFile> file;
            if (std::string(how) == "a stream") {
                file = readMovie(swf);
            } else {
                FlashBuffer buf(swf);
                file = FlashFile::parse("t.swf", buf);
                std::fill(buf.getBuf(), buf.getBuf() + buf.getSize(), 0xEE);
            }
            std::shared_ptr<FlashObject> kept;
            std::shared_ptr<FlashDef> jpegTables;
            if (i < 4) {
                kept = file->getDefsByID().get(static_cast<int>(i) + 1);
                if (i == 0) jpegTables = std::dynamic_pointer_cast<JPEGBitmap>(kept)->getJPEGTables();
            } else {
                kept = file->getMainScript()->getFrameAt(0)->getFlashObjectAt(static_cast<int>(i) - 4);
            }
            const std::weak_ptr<FlashFile> gone = file;
            file.reset();
            ASSERT_TRUE(gone.expired());
            ASSERT_TRUE(kept);
            FlashOutput out(0);
            // Definition i + 1 gets the id it was read with.
            std::vector<JPEGBitmap::JPEGTables> before(i < 4 ? i : 0);
            for (const auto& def : before) out.getObjID(def);
            kept->write(out);
            EXPECT_EQ(out.toBytes(), tags[i]);
            if (jpegTables) {
                kept.reset();
                FlashOutput alone(0);
                jpegTables->write(alone);
                EXPECT_EQ(alone.toBytes(), tables);
            }
        }
    }
}

// A frame's object list sits in the reader's memory too: after the movie has gone it still
// grows, copies and moves like any list, and the copies stay valid once the original has gone.
TEST_F(SwfReaderTest, FrameListsOutliveTheirMovie) {
    TagList main;
    main.shape(1).place2(1, 1, "a").showFrame().end();
    auto file = readMovie(main.movie(1));
    std::shared_ptr<Frame> frame = file->getMainScript()->getFrameAt(0);
    file.reset();
    const auto placed = frame->getFlashObjectAt(0);
    for (int i = 0; i < 50; ++i) frame->removeInstance(i + 2);  // grows past the list's capacity
    auto copy = std::make_shared<Frame>(*frame);
    Frame moved(std::move(*frame));
    frame.reset();
    ASSERT_EQ(copy->size(), 51);
    ASSERT_EQ(moved.size(), 51);
    EXPECT_EQ(copy->getFlashObjectAt(0), placed);
    EXPECT_EQ(moved.getFlashObjectAt(0), placed);
    *copy = moved;
    moved = Frame();
    ASSERT_EQ(copy->size(), 51);
    EXPECT_EQ(copy->getFlashObjectAt(0), placed);
}

// One row per tag-level behaviour: the tags given, the tag types the independent checker finds
// in what we write back (frame by frame), and the log.
TEST_F(SwfReaderTest, TagTable) {
    struct Case {
        const char* what;
        TagList tags;
        std::vector<std::string> written;
        std::vector<std::string> logged;
    };
    Bytes body63(63, 0x11);
    Case cases[] = {
        {"unknown tag kept in place and logged",
         TagList().shape(1).place(1, 1).tag(60, {1, 2, 3}).remove2(1).showFrame(),
         {"DefineShape", "PlaceObject", "RawBody", "RemoveObject", "ShowFrame"},
         {"unknownTag 3c"}},
        {"long form with 63 and with 10 bytes",
         TagList().tag(60, body63).tag(53, Bytes(10, 7), true).showFrame(),
         {"RawBody", "RawBody", "ShowFrame"},
         {"unknownTag 3c", "unknownTag 35"}},
        {"codes above 255 log their low byte",
         TagList().tag(0x3FF, {9}).showFrame(),
         {"RawBody", "ShowFrame"},
         {"unknownTag ff"}},
        {"a request to cache the clip at a depth is kept without a line",
         TagList().shape(1).place(1, 1).tag(70, {0x01, 0x04, 0x01, 0x00, 0x01}).showFrame(),
         {"DefineShape", "PlaceObject", "PlaceObject", "ShowFrame"},
         {}},
        {"a PlaceObject3 of any other form stays unknown",
         TagList()
             .tag(70, {0x02, 0x00, 0x01, 0x00, 0x01, 0x00})
             .tag(70, {0x01, 0x04, 0x01, 0x00, 0x01}, true)
             .tag(70, {0x01, 0x04, 0x01, 0x00})
             .showFrame(),
         {"PlaceObject", "PlaceObject", "RawBody", "ShowFrame"},
         {"unknownTag 46", "unknownTag 46", "unknownTag 46"}},
        {"Protect, SerialNumber, EnableDebugger dropped",
         TagList().tag(24, {}).tag(41, strz("123")).tag(58, strz("pw")).showFrame(),
         {"ShowFrame"},
         {}},
        {"labels go to the frame their ShowFrame closes",
         TagList().label("one").showFrame().label("lost"),
         {"FrameLabel", "ShowFrame"},
         {}},
        {"the last background wins and comes first",
         TagList().doAction().background(1, 2, 3).showFrame().background(4, 5, 6).showFrame(),
         {"SetBackgroundColor", "DoAction", "ShowFrame", "ShowFrame"},
         {}},
        {"definitions only where used, once",
         TagList().shape(1).shape(2).showFrame().place(2, 1).showFrame().place(2, 2).showFrame(),
         {"ShowFrame", "DefineShape", "PlaceObject", "ShowFrame", "PlaceObject", "ShowFrame"},
         {}},
        {"placing an undefined character is logged",
         TagList().place(9, 1).showFrame(),
         {"PlaceObject", "ShowFrame"},
         {"undefinedCharacter PlaceObject 9"}},
        // Ids are renumbered on writing: the sound's 3 becomes 1, and an undefined 1 would then
        // start it.
        {"a start of an undefined sound is logged and dropped",
         TagList()
             .tag(14, cat({u16(3), u8(0x02), u32(2), Bytes{0, 0, 0, 0}}))
             .tag(15, cat({u16(1), u8(0)}))
             .tag(15, cat({u16(3), u8(0)}))
             .showFrame(),
         {"DefineSound", "StartSound", "ShowFrame"},
         {"undefinedCharacter StartSound 1"}},
        {"bytes after a placement's content are logged and dropped",
         TagList().shape(1).tag(26, cat({u8(0x06), u16(1), u16(1), identityMatrix(), Bytes{9, 9}})).showFrame(),
         {"DefineShape", "PlaceObject", "ShowFrame"},
         {"tagBytesLeft PlaceObject2 at " + offsetAfter(TagList().shape(1)) + " in t.swf 2"}},
        {"bytes after a sprite's End stay in the sprite",
         TagList()
             .shape(1)
             .tag(39, cat({u16(2), u16(1), TagList().showFrame().end().bytes(), TagList().place(1, 1).bytes()}))
             .place(2, 1)
             .showFrame(),
         {"DefineSprite", "PlaceObject", "ShowFrame"},
         {"tagBytesLeft DefineSprite at " + offsetAfter(TagList().shape(1)) + " in t.swf 7"}},
    };
    std::vector<Bytes> outputs;
    for (Case& c : cases) {
        log->lines.clear();
        auto file = readMovie(c.tags.end().movie(1));
        outputs.push_back(writeMovie(*file));
        EXPECT_EQ(logged(), c.logged) << c.what;
    }
    auto results = SwfCheck::checkMovies(outputs);
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].ok) << cases[i].what << ": " << results[i].error;
        auto types = SwfCheck::tagTypes(results[i].tags());
        for (auto& t : types) {
            if (t == "PlaceObject2" || t == "PlaceObject3") t = "PlaceObject";
            if (t == "RemoveObject2") t = "RemoveObject";
        }
        EXPECT_EQ(types, cases[i].written) << cases[i].what;
    }
}

// An unknown tag, and a request to cache a clip as our templates carry it.
TEST_F(SwfReaderTest, UnknownTagBytesComeBackVerbatim) {
    const Bytes odd = cat({u16(60 << 6 | 0x3F), u32(3), Bytes{1, 2, 3}});  // long form for 3 bytes
    const Bytes cache = cat({u16(70 << 6 | 5), Bytes{0x01, 0x04, 0x02, 0x01, 0x01}});
    for (const Bytes& tag : {odd, cache}) {
        auto file = readMovie(TagList().append(tag).showFrame().end().movie(1));
        Bytes out = writeMovie(*file);
        EXPECT_NE(std::search(out.begin(), out.end(), tag.begin(), tag.end()), out.end());
    }
}

// A hostile file yields the library's exception or a logged message: never a crash, a hang, or
// memory out of proportion to the file.
TEST_F(SwfReaderTest, HostileInput) {
    TagList deep;
    for (int i = 0; i < Parser::kMaxNesting + 1; ++i) deep = TagList().sprite(100 + i, 1, deep.showFrame().end());
    TagList chain = TagList().shape(1);
    for (int i = 2; i < Parser::kMaxNesting + 3; ++i) chain.sprite(i, 1, TagList().place(i - 1, 1).showFrame().end());
    // Within the reader's nesting limit, but every level shows the one below twice: 2^30 paths to
    // the shape. The writer refuses the depth, and must find that out without walking each path.
    TagList doubled = TagList().shape(1);
    for (int i = 2; i < Parser::kMaxNesting; ++i) {
        doubled.sprite(i, 1, TagList().place(i - 1, 1).place(i - 1, 2).showFrame().end());
    }
    doubled.place(Parser::kMaxNesting - 1, 1).showFrame();
    // The same with buttons, each showing the one below in two records.
    TagList buttons = TagList().shape(1);
    for (int i = 2; i < Parser::kMaxNesting; ++i) {
        Bytes record = cat({u8(0x0F), u16(i - 1), u16(1), identityMatrix(), u8(0)});
        buttons.tag(34, cat({u16(i), u8(0), u16(0), record, record, u8(0)}));
    }
    buttons.place(Parser::kMaxNesting - 1, 1).showFrame();
    struct Case {
        const char* what;
        Bytes swf;
        const char* key;
    } cases[] = {
        {"negative tag length", TagList().append(cat({u16(2 << 6 | 0x3F), u32(0xFFFFFFF0)})).movie(1), "readPastEnd"},
        {"tag longer than the data", cutShort(TagList().tag(60, Bytes(10, 0)).end().movie(1), 6), "readPastEnd"},
        {"no End tag", TagList().showFrame().movie(1), "readPastEnd"},
        {"sprite without End", TagList().tag(39, cat({u16(5), u16(1)})).movie(1), "readPastEnd"},
        {"sprites nested without limit", deep.end().movie(1), "readNestingTooDeep"},
        {"placements chained without limit", chain.end().movie(1), "readNestingTooDeep"},
        {"sprites sharing their children at every level", doubled.end().movie(1), "nestingTooDeep"},
        {"buttons sharing their characters at every level", buttons.end().movie(1), "nestingTooDeep"},
        {"name for an undefined character", TagList().nameCharacter(7, "x").end().movie(1), "undefinedCharacter"},
        {"font info for a shape", TagList().shape(1).tag(13, cat({u16(1), u8(1), Bytes{'a'}, u8(0)})).end().movie(1),
         "wrongCharacter"},
        {"template text for an undefined text", TagList().tag(42, u16(3)).end().movie(1), "undefinedCharacter"},
        {"frame count 65535 in a tiny movie", TagList().showFrame().end().movie(65535), ""},
        {"sprite frame count 65535", TagList().sprite(3, 65535, TagList().end()).end().movie(1), ""},
        {"place object cut short", TagList().tag(26, {0xFF, 0x01}).end().movie(1), "readPastEnd"},
        {"button sounds naming their own button and a later one",
         TagList()
             .tag(34, cat({u16(1), u8(0), u16(0), u8(0)}))
             .tag(34, cat({u16(2), u8(0), u16(0), u8(0)}))
             .tag(17, cat({u16(1), u16(1), u8(0), u16(2), u8(0), u16(0), u16(0)}))
             .tag(17, cat({u16(2), u16(1), u8(0), u16(0), u16(0), u16(0)}))
             .place(1, 1)
             .showFrame()
             .end()
             .movie(1),
         "wrongCharacter"},
        {"definition too short for its id, freed by a later tag",
         TagList().tag(20, {0x00}).tag(3, u16(0)).showFrame().end().movie(1), "readPastEnd"},
        {"truncated text records",
         TagList().font2(1).tag(11, cat({u16(2), rect20(), identityMatrix(), {8, 8, 0x8C}})).end().movie(1),
         "readPastEnd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorKey([&] {
                      auto file = readMovie(c.swf);
                      writeMovie(*file);
                  }),
                  c.key)
            << c.what;
    }
}

// Template tags: 51 marks the template, 40 names a definition in the library, 42 completes its
// text, 49 attaches a command to the placement before it or to the whole timeline.
TEST_F(SwfReaderTest, TemplateTags) {
    CommandCache::registerClass("com.qe.flash.commands.ProbeCommand", [] { return std::make_shared<ProbeCommand>(); });
    Bytes swf = TagList()
                    .templateMarker()
                    .font2(1)
                    .text(2, 1)
                    .genText(2, 1, "AA")
                    .nameCharacter(2, "hello")
                    .command(0, "com.macromedia.generator.commands.NoSuchCommand rate=24")
                    .place(2, 1)
                    .command(0, "com.macromedia.generator.commands.ProbeCommand a=1 b=\"x y\"")
                    .doAction()
                    .command(0, "com.qe.flash.commands.ProbeCommand c=2")
                    .command(8 | 4, "com.qe.flash.commands.ProbeCommand global=yes")
                    .showFrame()
                    .end()
                    .movie(1);
    auto file = readMovie(swf);
    EXPECT_TRUE(file->isTemplate());
    auto named = file->getDefFromLibrary("HELLO");
    ASSERT_TRUE(named);
    EXPECT_EQ(named, file->getDefsByID().get(2));
    EXPECT_EQ(named->getName(), "hello");
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"cmdNotFound com.qe.flash.commands.NoSuchCommand", "genCmd1 ProbeCommand"}));
    auto main = file->getMainScript();
    auto inst = std::dynamic_pointer_cast<Instance>(main->getFrameAt(0)->getFlashObjectAt(0));
    ASSERT_TRUE(inst && inst->command);
    EXPECT_EQ(inst->command->getInstance(), inst);
    EXPECT_EQ(inst->command->getParameters(),
              (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "x y"}}));
    ASSERT_TRUE(main->getGlobalCommands());
    ASSERT_EQ(main->getGlobalCommands()->size(), 1);
    EXPECT_EQ(main->getGlobalCommands()->elementAt(0)->getParameter("global"), "yes");
    auto result = SwfCheck::checkMovie(writeMovie(*file));
    ASSERT_TRUE(result.ok) << result.error;
    auto types = SwfCheck::tagTypes(result.tags());
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], "DefineFont");
    EXPECT_EQ(types[1], "DefineText");
}

TEST(TemplateCommandParameters, Table) {
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        std::optional<Params> expected;
    } cases[] = {
        {"rate=24 width=400", Params{{"rate", "24"}, {"width", "400"}}},
        {"title=\"a b\" x=1", Params{{"title", "a b"}, {"x", "1"}}},
        {"text=line1/n/rline2", Params{{"text", "line1\nline2"}}},
        {"text=a/r/nb/x", Params{{"text", "a\nb/x"}}},
        {"text=a\\\"b", Params{{"text", "a\"b"}}},
        {"a=", Params{{"a", ""}}},
        {"a=1  b=2", Params{{"a", "1"}, {" b", "2"}}},
        {"a=1 ", Params{{"a", "1"}}},
        {"", Params{}},
        {"novalue", std::nullopt},
        {"a=b\\", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(GenericCommand::parseParameters(c.text), c.expected) << c.text;
}

// A read error keeps its key and says where: the innermost tag, its offset and the file.
TEST_F(SwfReaderTest, ErrorsSayWhere) {
    const TagList fontAndShape = TagList().font2(1).shape(2);
    const Bytes cutText = cat({u16(3), rect20(), identityMatrix(), {8, 8, 0x8C}});
    const TagList sprite = TagList(fontAndShape).tag(39, cat({u16(3), u16(1)}));
    struct Case {
        const char* what;
        Bytes swf;
        std::string location;
    } cases[] = {
        {"text cut short", TagList(fontAndShape).tag(11, cutText).end().movie(1),
         "DefineText at " + offsetAfter(fontAndShape) + " in templates/x.swt"},
        {"placement cut short inside a sprite",
         TagList(fontAndShape).sprite(3, 1, TagList().tag(26, {0x06, 0x01})).end().movie(1),
         "PlaceObject2 at " + offsetAfter(TagList(sprite)) + " in templates/x.swt"},
        {"tag longer than the data", cutShort(TagList(fontAndShape).tag(60, Bytes(10, 0)).end().movie(1), 6),
         "Unknown at " + offsetAfter(fontAndShape) + " in templates/x.swt"},
        {"no End tag", TagList(fontAndShape).movie(1), "tag at " + offsetAfter(fontAndShape) + " in templates/x.swt"},
    };
    for (const Case& c : cases) {
        try {
            readMovie(c.swf, "templates/x.swt");
            ADD_FAILURE() << c.what;
        } catch (const QEException& e) {
            EXPECT_EQ(e.getMessageKey(), "readPastEnd") << c.what;
            EXPECT_EQ(e.getLocation(), c.location) << c.what;
            EXPECT_EQ(std::string(e.what()).rfind(c.location + ": readPastEnd ", 0), 0u) << e.what();
        }
    }
}

// The location leads the message text, which then goes on in lower case unless it starts with a name.
TEST(QEExceptionLocation, LeadsTheMessage) {
    InstallDir dir{"readPastEnd, 0, Data ends too early: &1 bytes wanted at &0\nwrongCharacter, 0, &0 names &1\n"};
    dir.init();
    QEException plain("readPastEnd", QEException::Parameters{"4", "2"});
    EXPECT_EQ(plain.getMessage(), "Data ends too early: 2 bytes wanted at 4");
    plain.setLocation("DefineText at 0x1c in templates/x.swt");
    EXPECT_EQ(plain.getMessage(), "DefineText at 0x1c in templates/x.swt: data ends too early: 2 bytes wanted at 4");
    QEException named("wrongCharacter", QEException::Parameters{"DefineText", "3"});
    named.setLocation("DefineText at 0x1c");
    EXPECT_EQ(named.getMessage(), "DefineText at 0x1c: DefineText names 3");
}

TEST_F(SwfReaderTest, TagNames) {
    EXPECT_EQ(Tag::tagName(0), "End");
    EXPECT_EQ(Tag::tagName(20), "DefineBitsLossLess");
    EXPECT_EQ(Tag::tagName(49), "TemplateCommand");
    EXPECT_EQ(Tag::tagName(58), "EnableDebugger");
    EXPECT_EQ(Tag::tagName(70), "PlaceObject3");
    for (int code : {16, 25, 27, 29, 30, 31, 44, 47, 50, 53, 54, 55, 59, 69, 71, 1000})
        EXPECT_EQ(Tag::tagName(code), "Unknown");
}

namespace {

// The sprites a movie defines.
std::vector<std::shared_ptr<Script>> spritesOf(const FlashFile& file) {
    std::vector<std::shared_ptr<Script>> sprites;
    for (const auto& def : file.getDefsByID().values()) {
        if (auto s = std::dynamic_pointer_cast<Script>(def)) sprites.push_back(s);
    }
    return sprites;
}

}  // namespace

// A sprite of the main timeline whose frames only place, move, remove and run actions is held as
// bytes until something looks at its frames. Written while held, it must give the bytes its
// objects give; read into objects, it must log nothing more. Frames whose reading does more
// (defines, logs, carries commands) are read into objects at once.
TEST_F(SwfReaderTest, SpriteFramesHeldAsBytesWriteAsTheirObjects) {
    // Reserved word, all events, one record (load: an empty action list), end.
    const Bytes clipActions = cat({u16(0), u32(1), u32(1), u32(1), u8(0), u32(0)});
    struct Case {
        const char* what;
        TagList inner;
        bool held;
        int logged = 0;  // lines the reading logs
    };
    const std::vector<Case> cases = {
        {"place, act, label, remove",
         TagList().place2(1, 1, "a").doAction().label("l").showFrame().remove2(1).showFrame().end(), true},
        {"PlaceObject with a colour transform, written as PlaceObject2",
         TagList().placeWithCXForm(1, 1).showFrame().tag(26, {0x05, 0x01, 0x00, 0x00}).showFrame().end(), true},
        {"RemoveObject naming its character",
         TagList().place(1, 2).showFrame().tag(5, cat({u16(1), u16(2)})).showFrame().end(), true},
        {"objects after the last frame", TagList().place2(1, 1, "a").showFrame().doAction().place2(3, 2, "b").end(),
         true},
        {"a text placed twice, whose font the writer collects",
         TagList().place2(5, 1, "t").showFrame().place2(5, 2, "u").showFrame().end(), true},
        {"a long tag header",
         TagList().tag(26, cat({u8(0x26), u16(1), u16(1), identityMatrix(), strz("a")}), true).showFrame().end(), true},
        {"an unknown tag", TagList().place2(1, 1, "a").tag(60, {1, 2}).showFrame().end(), false, 1},
        {"a missing character", TagList().place2(9, 1, "a").showFrame().end(), false, 1},
        {"clip actions", TagList().tag(26, cat({u8(0x82), u16(1), u16(1), clipActions})).showFrame().end(), false},
        {"bytes after a tag's fields",
         TagList().place2(1, 1, "a").showFrame().tag(28, cat({u16(1), u8(7)})).showFrame().end(), false, 1},
        {"a definition", TagList().shape(5).place2(5, 1, "a").showFrame().end(), false},
        {"a template command", TagList().place2(1, 1, "a").command(4, "x.Cmd a=b").showFrame().end(), false, 1},
    };
    // An action block of zeros first: sprites smaller than this are always read as objects.
    const Bytes padding(KeptFrames::kMinBytes, 0);
    std::vector<Bytes> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes swf = TagList()
                              .shape(1)
                              .shape(3)
                              .font2(4)
                              .text(5, 4)
                              .sprite(2, 2, TagList().tag(12, padding).append(c.inner.bytes()))
                              .place2(2, 1, "clip")
                              .showFrame()
                              .end()
                              .movie(1);
        log->lines.clear();
        auto held = readMovie(swf);
        const auto logged = log->lines;
        EXPECT_EQ(logged.size(), static_cast<size_t>(c.logged));
        const auto sprite = std::dynamic_pointer_cast<Script>(held->getDefsByID().get(2));
        ASSERT_TRUE(sprite) << c.what;
        EXPECT_EQ(sprite->isKept(), c.held) << c.what;
        const Bytes written = writeMovie(*held);
        EXPECT_EQ(sprite->isKept(), c.held) << c.what << ": writing reads no frames";

        auto opened = readMovie(swf);
        for (const auto& s : spritesOf(*opened)) s->getTimeline();
        EXPECT_EQ(writeMovie(*opened), written) << c.what;
        sprite->getFrameAt(0);
        EXPECT_FALSE(sprite->isKept()) << c.what;
        EXPECT_EQ(writeMovie(*held), written) << c.what;
        EXPECT_EQ(log->lines.size(), 2 * logged.size()) << c.what << ": the second reading logs as the first, no more";
        outputs.push_back(written);
    }
    const auto results = SwfCheck::checkMovies(outputs);
    for (size_t i = 0; i < results.size(); ++i) EXPECT_TRUE(results[i].ok) << cases[i].what << ": " << results[i].error;

    // Read as objects however plain their frames: a small sprite, and a template's (processing
    // reads every sprite a template places).
    const TagList plain = TagList().place2(1, 1, "a").showFrame().end();
    const TagList padded = TagList().tag(12, padding).append(plain.bytes());
    for (const TagList& movie :
         {TagList().shape(1).sprite(2, 1, plain), TagList().templateMarker().shape(1).sprite(2, 1, padded)}) {
        auto file = readMovie(TagList(movie).end().movie(1));
        EXPECT_FALSE(std::dynamic_pointer_cast<Script>(file->getDefsByID().get(2))->isKept());
    }
}

// Frames read from the bytes held are the frames the movie held: each id names the character it
// named when the movie was read (not one defined later under the same id), a PlaceObject keeps
// its colour transform without alpha, and the sprite then changes and writes like any other,
// even after its movie has gone.
TEST_F(SwfReaderTest, HeldFramesOpenAsRead) {
    TagList inner =
        TagList().placeWithCXForm(1, 1).showFrame().tag(12, Bytes(KeptFrames::kMinBytes, 0)).showFrame().end();
    const Bytes swf = TagList().shape(1).sprite(2, 2, inner).shape(1).place2(2, 1, "clip").showFrame().end().movie(1);
    auto file = readMovie(swf);
    auto sprite = std::dynamic_pointer_cast<Script>(file->getDefsByID().get(2));
    ASSERT_TRUE(sprite && sprite->isKept());
    std::shared_ptr<FlashDef> first;
    for (const auto& def : file->getDefsByID().values()) {
        if (def->getID() == 1 && def != file->getDefsByID().get(1)) first = def;
    }
    ASSERT_TRUE(first);
    writeMovie(*file);
    EXPECT_TRUE(sprite->isKept());
    file.reset();

    EXPECT_EQ(sprite->getFrameCount(), 2);
    ASSERT_EQ(sprite->getFrameAt(0)->size(), 1);
    auto inst = std::dynamic_pointer_cast<Instance>(sprite->getFrameAt(0)->getFlashObjectAt(0));
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->def, first);
    EXPECT_EQ(inst->depth, 1);
    ASSERT_TRUE(inst->cxform);
    EXPECT_FALSE(inst->cxform->getWithAlpha());
    EXPECT_EQ(sprite->getFrameAt(1)->size(), 1);

    FlashOutput before(64);
    sprite->write(before);
    sprite->getFrameAt(1)->removeInstance(1);
    FlashOutput after(64);
    sprite->write(after);
    EXPECT_EQ(after.getSize(), before.getSize() + 4) << "a RemoveObject2 more";
}
