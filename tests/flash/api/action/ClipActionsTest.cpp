#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/TagCode.h"
#include "flash/api/action/ClipAction.h"
#include "flash/api/action/ClipActions.h"
#include "flash/api/action/Program.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

using namespace flash;
using namespace velumo_test;

namespace {

Bytes hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

std::string toHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

const Bytes kStop = hex("07 00");  // stop, end
const Bytes kPlay = hex("06 00");  // play, end
constexpr int kEnterFrame = 0x0002;
constexpr int kConstruct = 0x00040000;  // a later movies' event beyond 16 bits

struct Handler {
    int flags;
    Bytes actions;
    int keyCode = 0;
};

struct Case {
    const char* name;
    int version;
    int mask;
    std::vector<Handler> handlers;
    const char* bytes;  // the block as written
};

// The same blocks in the forms of movie versions 5 and earlier (16-bit event flags) and 6 and
// later (32-bit flags; a key-press handler's key code inside its length).
const Case kCases[] = {
    {"load, version 5", 5, 1, {{ClipAction::LOAD, kStop}}, "0000 0100 0100 02000000 0700 0000"},
    {"two handlers, version 4",
     4,
     3,
     {{ClipAction::LOAD, kStop}, {kEnterFrame, kPlay}},
     "0000 0300 0100 02000000 0700 0200 02000000 0600 0000"},
    {"load, version 6", 6, 1, {{ClipAction::LOAD, kStop}}, "0000 01000000 01000000 02000000 0700 00000000"},
    {"key press and construct, version 7",
     7,
     ClipAction::KEY_PRESS | kConstruct,
     {{ClipAction::KEY_PRESS, kStop, 0x41}, {kConstruct | ClipAction::LOAD, kPlay}},
     "0000 00000600 00000200 03000000 41 0700 01000400 02000000 0600 00000000"},
    {"no handlers, version 6", 6, 0, {}, "0000 00000000 00000000"},
};

std::shared_ptr<ClipActions> build(const Case& c) {
    auto block = std::make_shared<ClipActions>();
    block->setMask(c.mask);
    for (const Handler& h : c.handlers)
        block->addAction(std::make_shared<ClipAction>(h.flags, std::make_shared<Program>(h.actions), h.keyCode));
    return block;
}

Bytes written(ClipActions& block, int version) {
    FlashOutput out(0);
    out.setVersion(version);
    block.write(out);
    return out.toBytes();
}

// A one-frame movie of the version placing a sprite with the block (long tag headers, as our
// writer makes them).
Bytes movieWith(const Bytes& block, int version) {
    TagList tags;
    tags.tag(TAG_DEFINE_SPRITE, cat({u16(1), u16(1), TagList().showFrame().end().bytes()}), true)
        .tag(TAG_PLACE_OBJECT2, cat({u8(0x82), u16(1), u16(1), block}), true)
        .showFrame()
        .end();
    return tags.movie(1, version);
}

}  // namespace

TEST(ClipActionsTest, FormFollowsTheMovieVersion) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes expected = hex(c.bytes);
        EXPECT_EQ(toHex(written(*build(c), c.version)), toHex(expected));

        FlashBuffer in(expected);
        auto back = ClipActions::parse(in, c.version);
        EXPECT_EQ(in.getPos(), in.getSize());
        EXPECT_EQ(back->getMask(), c.mask);
        ASSERT_EQ(back->getActions().size(), static_cast<int>(c.handlers.size()));
        for (std::size_t i = 0; i < c.handlers.size(); ++i) {
            const auto& a = back->getActions().elementAt(static_cast<int>(i));
            EXPECT_EQ(a->getFlags(), c.handlers[i].flags) << i;
            EXPECT_EQ(a->getKeyCode(), c.handlers[i].keyCode) << i;
            const auto bytes = a->getProgram()->bytes();
            EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.handlers[i].actions) << i;
        }
        EXPECT_EQ(toHex(written(*back, c.version)), toHex(expected));

        // The independent parser finds the handlers' actions and the placement's end where we do.
        // (It decodes the 32-bit event flags wrongly, so it cannot see a key code: the handler
        // with one is compared with the key code in front.)
        auto r = SwfCheck::checkMovie(movieWith(expected, c.version));
        ASSERT_TRUE(r.ok) << r.error;
        const Json& decoded = r.tags()[1]["clipActions"];
        ASSERT_EQ(decoded.size(), c.handlers.size()) << r.json;
        for (std::size_t i = 0; i < c.handlers.size(); ++i) {
            Bytes actions = c.handlers[i].actions;
            if (c.handlers[i].flags & ClipAction::KEY_PRESS)
                actions.insert(actions.begin(), static_cast<uint8_t>(c.handlers[i].keyCode));
            EXPECT_EQ(decoded[i]["actions"].str(), toHex(actions)) << i;
        }
        EXPECT_EQ(SwfCheck::tagTypes(r.tags()), (std::vector<std::string>{"DefineSprite", "PlaceObject", "ShowFrame"}));
    }
}

TEST(ClipActionsTest, BadBlocksRaise) {
    const struct {
        int version;
        const char* bytes;
    } cases[] = {
        {5, "0000 0100 0100 FF000000 00"},                     // length beyond the data
        {6, "0000 01000000 01000000 FFFFFFFF 00"},             // negative length
        {6, "0000 00000200 00000200 00000000 0000 00000000"},  // key press without room for its key code
        {6, "0000 01000000 01000000 02000000 0700 0000"},      // the closing 0 cut short
        {6, "0000 0100"},                                      // the mask cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        FlashBuffer in(hex(c.bytes));
        EXPECT_THROW(ClipActions::parse(in, c.version), QEException);
    }
}

// Whole movies: the reader takes the version from the header, the writer from the movie it writes.
TEST(ClipActionsTest, MoviesKeepTheirFormThroughReadAndWrite) {
    InstallDir dir;
    dir.init();
    for (int version : {5, 6, 8}) {
        SCOPED_TRACE(version);
        const Case& c = version >= 6 ? kCases[3] : kCases[1];
        const Bytes movie = movieWith(hex(c.bytes), version);
        auto file = FlashFile::parse("clip.swf", FlashBuffer(movie));
        EXPECT_EQ(toHex(file->generate()->toBytes()), toHex(movie));
    }
    // A version 5 template written as a later movie gets the later form.
    auto file = FlashFile::parse("clip.swf", FlashBuffer(movieWith(hex(kCases[0].bytes), 5)));
    file->setVersion(6);
    EXPECT_EQ(toHex(file->generate()->toBytes()), toHex(movieWith(hex(kCases[2].bytes), 6)));
}
