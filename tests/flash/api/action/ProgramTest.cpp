#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/HexBytes.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Script.h"
#include "flash/api/TagCode.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "flash/api/action/ClipActions.h"
#include "flash/api/action/DoAction.h"
#include "flash/api/action/Program.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

using namespace flash;

namespace {

using Bytes = std::vector<uint8_t>;

using velumo_test::hex;

// A context holding the given values.
struct Values : StandardContext {
    Values(std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values) setValue(name, value);
    }
};

Bytes rewrite(const Bytes& in, const std::string& value = "LONGER") {
    Program p(in);
    Values ctx{{"v", value}};
    p.apply(ctx);
    return {p.bytes().begin(), p.bytes().end()};
}

// Start positions of the action records, and every branch target (as a byte position) with
// the position of its branch.
struct Layout {
    std::vector<int> starts;
    std::vector<std::pair<int, int>> branches;  // branch record start, target
};

Layout layout(const Bytes& b) {
    Layout l;
    size_t p = 0;
    while (p < b.size()) {
        l.starts.push_back(static_cast<int>(p));
        int code = b[p];
        int len = code >= 0x80 ? b[p + 1] | b[p + 2] << 8 : 0;
        size_t next = p + 1 + (code >= 0x80 ? 2 : 0) + static_cast<size_t>(len);
        if (code == 0x99 || code == 0x9D) {
            int d = static_cast<int16_t>(b[p + 3] | b[p + 4] << 8);
            l.branches.emplace_back(static_cast<int>(p), static_cast<int>(next) + d);
        } else if (code == 0x94 || code == 0x9B) {
            int size = b[next - 2] | b[next - 1] << 8;
            l.branches.emplace_back(static_cast<int>(p), static_cast<int>(next) + size);
        }
        if (code == 0) break;
        p = next;
    }
    return l;
}

// Every branch and block size ends on an action start (or the end of the list).
void expectBranchesLand(const Bytes& b) {
    Layout l = layout(b);
    for (auto [from, to] : l.branches) {
        bool lands = to == static_cast<int>(b.size()) || std::count(l.starts.begin(), l.starts.end(), to) == 1;
        EXPECT_TRUE(lands) << "branch at " << from << " leads to " << to << " in " << ::testing::PrintToString(b);
    }
}

// The independent decoder reads the same records we see. The lists go to it as one list (each
// without its End action, one End at the end), which spares a decoder start per list.
void expectDecodes(const std::vector<Bytes>& lists) {
    Bytes all;
    size_t records = 1;
    for (const Bytes& b : lists) {
        ASSERT_EQ(b.back(), 0);
        all.insert(all.end(), b.begin(), b.end() - 1);
        records += layout(b).starts.size() - 1;
    }
    all.push_back(0);
    auto result = SwfCheck::checkActions(all);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.actions().size(), records) << result.json;
    EXPECT_EQ(result.value["end"].integer(), static_cast<long long>(all.size())) << result.json;
    EXPECT_EQ(SwfCheck::strayBranches(result), std::vector<std::string>{});
}

struct ConstancyCase {
    const char* name;
    const char* bytes;
    bool constant;
};

const ConstancyCase kConstancy[] = {
    {"no strings", "96 03 00 00 'a'0 1C 00", true},
    {"push string with brace", "96 05 00 00 '{v}'0 00", false},
    {"brace only in push number", "96 05 00 07 7B 00 00 00 00", false},
    {"function name is not examined", "9B 08 00 '{f}'0 00 00 00 00 00", true},
    {"get url target", "83 06 00 'u'0 't{'0 00", false},
    {"constant pool second entry", "88 07 00 02 00 'a'0 '{b'0 00", false},
    {"set target", "8B 03 00 '{x'0 00", false},
    {"goto label", "8C 02 00 '{'0 00", false},
    {"brace in some other record", "81 02 00 7B 00 00", true},
    {"with block size holds no string", "94 02 00 7B 00 00", true},
    {"brace after the end action", "00 96 03 00 00 '{'0", true},
};

TEST(ProgramTest, ConstancyLooksOnlyAtStringsAndPushData) {
    for (const auto& c : kConstancy) {
        SCOPED_TRACE(c.name);
        Program p(hex(c.bytes));
        EXPECT_EQ(p._isConstant(), c.constant);
    }
}

struct RewriteCase {
    const char* name;
    const char* in;
    const char* out;
    bool standard = true;  // the independent decoder knows every record
};

// {v} becomes LONGER: three characters more.
const RewriteCase kRewrite[] = {
    {"push string grows, forward jump over it grows", "99 02 00 08 00 96 05 00 00 '{v}'0 00",
     "99 02 00 0B 00 96 08 00 00 'LONGER'0 00"},
    {"backward if over the push", "96 05 00 00 '{v}'0 9D 02 00 F3 FF 00", "96 08 00 00 'LONGER'0 9D 02 00 F0 FF 00"},
    {"jump with offset 0 stays", "99 02 00 00 00 00", "99 02 00 00 00 00"},
    {"brace only inside a number: same bytes", "96 05 00 07 7B 00 00 00 00", "96 05 00 07 7B 00 00 00 00"},
    {"push of mixed values",
     "96 20 00 05 01 00 '{v}'0 02 03 04 07 08 09 01 00 00 80 3F 07 7B 00 00 00 06 00 00 00 00 00 00 F0 3F 00",
     "96 23 00 05 01 00 'LONGER'0 02 03 04 07 08 09 01 00 00 80 3F 07 7B 00 00 00 06 00 00 00 00 00 00 F0 3F 00"},
    {"unknown push type ends the rebuild", "96 07 00 00 '{v}'0 0A 7B 00", "96 0A 00 00 'LONGER'0 0A 7B 00", false},
    {"constant pool of none", "88 02 00 00 00 00", "88 02 00 00 00 00"},
    {"constant pool entries", "88 08 00 02 00 'a'0 '{v}'0 00", "88 0B 00 02 00 'a'0 'LONGER'0 00"},
    {"get url both strings", "83 08 00 '{v}'0 '{v}'0 00", "83 0E 00 'LONGER'0 'LONGER'0 00"},
    {"set target", "8B 04 00 '{v}'0 00", "8B 07 00 'LONGER'0 00"},
    {"goto frame, wait for frame, get url2", "81 02 00 05 00 8A 03 00 07 00 02 9A 01 00 40 8D 01 00 03 00",
     "81 02 00 05 00 8A 03 00 07 00 02 9A 01 00 40 8D 01 00 03 00"},
    // Deliberately not cut to its first data byte: a GotoFrame2 with the scene-bias flag carries
    // the bias in two more bytes, and cutting them would change the frame it goes to.
    {"goto frame2 keeps its scene bias (mend: not cut to one byte)", "9F 03 00 03 10 00 00", "9F 03 00 03 10 00 00"},
    {"goto frame2 without a bias stays one byte", "9F 01 00 01 00", "9F 01 00 01 00"},
    {"goto frame2 with a bias, then a grown push", "9F 03 00 02 02 00 96 05 00 00 '{v}'0 00",
     "9F 03 00 02 02 00 96 08 00 00 'LONGER'0 00"},
    {"call loses stray data", "9E 01 00 FF 00", "9E 00 00 00"},
    {"other records copied", "87 01 00 01 00", "87 01 00 01 00"},
    {"function body grows, name kept", "9B 0A 00 '{v}'0 01 00 'p'0 09 00 96 05 00 00 '{v}'0 3E 00",
     "9B 0A 00 '{v}'0 01 00 'p'0 0C 00 96 08 00 00 'LONGER'0 3E 00"},
    {"with block grows like a code size", "94 02 00 08 00 96 05 00 00 '{v}'0 00",
     "94 02 00 0B 00 96 08 00 00 'LONGER'0 00"},
    {"two jumps to one target", "99 02 00 05 00 99 02 00 00 00 96 05 00 00 '{v}'0 00",
     "99 02 00 05 00 99 02 00 00 00 96 08 00 00 'LONGER'0 00"},
    {"forward into the middle of a record leads to the next action", "99 02 00 01 00 96 05 00 00 '{v}'0 00",
     "99 02 00 00 00 96 08 00 00 'LONGER'0 00"},
    {"bytes after the end are dropped", "06 00 12 13", "06 00"},
};

TEST(ProgramTest, RewriteSubstitutesAndRelocatesBranches) {
    std::vector<Bytes> standard;
    for (const auto& c : kRewrite) {
        SCOPED_TRACE(c.name);
        Bytes out = rewrite(hex(c.in));
        EXPECT_EQ(out, hex(c.out));
        expectBranchesLand(out);
        if (c.standard) standard.push_back(out);
    }
    expectDecodes(standard);
}

TEST(ProgramTest, BackwardBranchIntoARecordThatAForwardBranchWaitedFor) {
    // The forward jump waits for position 6, inside the push; the backward jump to the same spot
    // must still land on an action, not before the list.
    Bytes out = rewrite(hex("99 02 00 01 00 96 05 00 00 '{v}'0 99 02 00 F4 FF 00"));
    expectBranchesLand(out);
    EXPECT_EQ(layout(out).branches.back().second, 0);
}

TEST(ProgramTest, RewriteAlsoShrinks) {
    Bytes out = rewrite(hex("9D 02 00 0C 00 96 09 00 00 'ab{v}cd'0 06 00"), "");
    EXPECT_EQ(out, hex("9D 02 00 09 00 96 06 00 00 'abcd'0 06 00"));
}

// What a player does with the few records these tests use: pushes (strings, constants and
// booleans; other values as their type), the constant pool, StringAdd, Set/GetVariable, Jump and
// a function definition, whose body runs at once (each test program calls it once).
struct Run {
    std::vector<std::string> stack;
    std::map<std::string, std::string> vars;
};

Run run(const Bytes& b) {
    Run m;
    std::vector<std::string> pool;
    const auto pop = [&] {
        EXPECT_FALSE(m.stack.empty());
        std::string top = m.stack.empty() ? std::string() : m.stack.back();
        if (!m.stack.empty()) m.stack.pop_back();
        return top;
    };
    const auto word = [&](size_t at) { return b.at(at) | b.at(at + 1) << 8; };
    const auto str = [&](size_t& at) {
        std::string out;
        while (b.at(at) != 0) out += static_cast<char>(b[at++]);
        ++at;
        return out;
    };
    for (size_t p = 0, steps = 0; p < b.size() && b[p] != 0 && ++steps < 10000;) {
        const int code = b[p];
        const size_t data = p + (code >= 0x80 ? 3 : 1), next = data + (code >= 0x80 ? word(p + 1) : 0);
        size_t at = data;
        switch (code) {
            case 0x88:
                pool.clear();
                at += 2;
                for (int n = word(data); n > 0; --n) pool.push_back(str(at));
                break;
            case 0x96:
                while (at < next) {
                    const int type = b[at++];
                    if (type == 0)
                        m.stack.push_back(str(at));
                    else if (type == 5)
                        m.stack.push_back(b[at++] ? "true" : "false");
                    else if (type == 8 || type == 9) {
                        const size_t i = type == 8 ? b[at] : static_cast<size_t>(word(at));
                        at += type == 8 ? 1 : 2;
                        m.stack.push_back(i < pool.size() ? pool[i] : "?");
                    } else {
                        m.stack.push_back("type " + std::to_string(type));
                        at += type == 7 || type == 1 ? 4 : type == 6 ? 8 : type == 4 ? 1 : 0;
                    }
                }
                break;
            case 0x21: {
                const std::string right = pop();
                m.stack.push_back(pop() + right);
                break;
            }
            case 0x1D: {
                const std::string value = pop();
                m.vars[pop()] = value;
                break;
            }
            case 0x1C: {
                const std::string name = pop();
                m.stack.push_back(m.vars.count(name) ? m.vars[name] : "");
                break;
            }
            case 0x99: p = next + static_cast<size_t>(static_cast<int16_t>(word(data))); continue;
            case 0x9B: p = next; continue;  // the body follows the record
        }
        p = next;
    }
    return m;
}

// Values that substitution makes too long for one push record are spread over several, and a
// string too long for any record is read from a variable set before the first action: a player
// ends up with the same stack. (The independent decoder reads every result.)
TEST(ProgramTest, PushesThatOutgrowOneRecordAreSpreadAndJoined) {
    const std::string big(40000, 'x'), huge(150000, 'y');
    struct {
        const char* name;
        const char* in;
        std::vector<std::string> stack;
    } cases[] = {
        {"two long values", "96 0F 00 00 '{v}'0 00 '{v}'0 07 05 00 00 00 00", {big, big, "type 7"}},
        {"one value beyond a record", "96 0D 00 00 'a'0 00 '{h}'0 05 01 00 'b'0 00", {"a", huge, "true", "b"}},
    };
    std::vector<Bytes> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(hex(c.in));
        Values ctx{{"v", big}, {"h", huge}};
        p.apply(ctx);
        all.emplace_back(p.bytes().begin(), p.bytes().end());
        EXPECT_EQ(run(all.back()).stack, c.stack);
    }
    expectDecodes(all);
}

// A constant pool, a branch or a function body that its texts would carry past a 16-bit field
// keeps them in variables instead, and the program does what it did: each variable below is
// set to the text its template gave it. Records that hold their strings themselves cannot.
TEST(ProgramTest, FieldsThatOutgrowSixteenBitsCopeOrRaiseInsteadOfWrapping) {
    const std::string v(40000, 'v'), w(40000, 'w');
    struct {
        const char* name;
        const char* in;
        std::map<std::string, std::string> vars;
    } copes[] = {
        {"constant pool",
         "88 0C 00 03 00 'a'0 '{v}'0 '{w}'0 96 04 00 08 00 08 01 1D 96 05 00 00 'b'0 08 02 1D 00",
         {{"a", v}, {"b", w}}},
        {"forward jump over a text",
         "99 02 00 0F 00 96 03 00 00 'x'0 96 05 00 00 '{v}'0 1D 96 03 00 00 'y'0 96 05 00 00 '{w}'0 1D 00",
         {{"y", w}}},
        {"function body",
         "9B 06 00 'f'0 00 00 1E 00 96 03 00 00 'x'0 96 05 00 00 '{v}'0 1D 96 03 00 00 'y'0 96 05 00 00 '{w}'0 1D "
         "96 03 00 00 'z'0 96 03 00 00 'e'0 1D 00",
         {{"x", v}, {"y", w}, {"z", "e"}}},
    };
    std::vector<Bytes> all;
    for (const auto& c : copes) {
        SCOPED_TRACE(c.name);
        Program p(hex(c.in));
        Values ctx{{"v", v}, {"w", w}};
        p.apply(ctx);
        all.emplace_back(p.bytes().begin(), p.bytes().end());
        expectBranchesLand(all.back());
        std::map<std::string, std::string> set = run(all.back()).vars;
        std::erase_if(set, [](const auto& e) { return e.first.starts_with("/:__longtext_"); });
        EXPECT_EQ(set, c.vars);
    }
    expectDecodes(all);

    const char* raises[] = {"83 08 00 '{v}'0 '{v}'0 00", "8B 07 00 '{v}{v}'0 00"};  // get url, set target
    for (const char* in : raises) {
        SCOPED_TRACE(in);
        Program p(hex(in));
        Values ctx{{"v", std::string(40000, 'x')}};
        EXPECT_THROW(p.apply(ctx), QEException);
    }
}

TEST(ProgramTest, HostileBytesRaiseTheLibraryException) {
    struct {
        const char* bytes;
        bool constancyFails;  // the constancy test reads no branch and no number
    } cases[] = {
        {"", true},                             // nothing at all
        {"96 03 00 00 'a'0", true},             // no End action
        {"96 05 00 00 'a'0", true},             // record longer than the list
        {"96", true},                           // length cut short
        {"83 02 00 'a'0 00", true},             // second string outside the record
        {"8B 02 00 'ab' 00", true},             // string without its 0 inside the record
        {"88 03 00 05 00 'a'0 00", true},       // more pool entries than the record holds
        {"99 02 00 FF 7F 00", false},           // forward branch past the end
        {"99 02 00 00 80 00", false},           // backward branch before the start
        {"9D 01 00 00 00", false},              // branch offset outside its record
        {"9B 04 00 'f'0 00 00 00", false},      // function cut short
        {"9B 05 00 00 00 00 FF FF 00", false},  // function body past the end
        {"94 02 00 10 00 00", false},           // with block past the end
        {"81 01 00 05 00", false},              // goto frame without its frame
        {"96 03 00 07 7B 00 00", false},        // push number cut short
        {"96 03 00 00 '{v'", false},            // push string without its 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Program p1(hex(c.bytes));
        if (c.constancyFails) {
            EXPECT_THROW(p1._isConstant(), QEException);
        }
        Program p2(hex(c.bytes));
        Values ctx{};
        EXPECT_THROW(p2.apply(ctx), QEException);
    }
}

// Half the jumps wait at once, each for its own target: resolving must not walk the whole
// pending list at every action.
TEST(ProgramTest, ManyPendingBranches) {
    const int n = 120000;
    const int block = 6000;  // jumps within one block stay inside a 16-bit offset
    Bytes in;
    for (int i = 0; i < n; ++i) {
        int j = i % block;
        int target = j < block / 2 ? i - j + block - 1 - j : i + 1;  // a later jump, or the next action
        int d = (target - i - 1) * 5;
        in.insert(in.end(), {0x99, 0x02, 0x00, static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8)});
    }
    in.push_back(0);
    Bytes out = rewrite(in);
    EXPECT_EQ(out, in);
}

TEST(ProgramTest, ClipActionsBlockRoundTrip) {
    Bytes program = hex("96 05 00 00 '{v}'0 1C 00");
    ASSERT_EQ(program.size(), 10u);
    ClipActions block;
    block.setMask(1);
    block.addAction(std::make_shared<ClipAction>(1, std::make_shared<Program>(program)));
    FlashOutput out(10);
    block.write(out);
    Bytes expected = hex("00 00 01 00 01 00 0A 00 00 00");
    expected.insert(expected.end(), program.begin(), program.end());
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(out.toBytes(), expected);
    EXPECT_FALSE(block.isConstant());

    // Read back, rewritten: the record gets its new length.
    FlashBuffer in(out.toBytes());
    auto parsed = ClipActions::parse(in, 5);
    EXPECT_EQ(in.getPos(), in.getSize());
    ASSERT_EQ(parsed->getActions().size(), 1);
    Values ctx{{"v", "LONGER"}};
    parsed->apply(ctx);
    FlashOutput again(10);
    parsed->write(again);
    EXPECT_EQ(again.toBytes(), hex("00 00 01 00 01 00 0D 00 00 00 96 08 00 00 'LONGER'0 1C 00 00 00"));
}

TEST(ProgramTest, ClipActionsWithBadLengthsRaise) {
    for (const char* c :
         {"00 00 01 00 01 00 FF 00 00 00 00", "00 00 01 00 01 00 FF FF FF FF 00", "00 00 01 00 01 00"}) {
        SCOPED_TRACE(c);
        FlashBuffer in(hex(c));
        EXPECT_THROW(ClipActions::parse(in, 5), QEException);
    }
}

TEST(ProgramTest, DoActionTagHeaderFollowsTheLength) {
    DoAction shortTag(std::make_shared<Program>(Bytes(62, 0)));
    DoAction longTag(std::make_shared<Program>(Bytes(63, 0)));
    FlashOutput out(10);
    shortTag.write(out);
    EXPECT_EQ(out.getSize(), 64);
    EXPECT_EQ(out.getBuf()[0] | out.getBuf()[1] << 8, 12 << 6 | 62);
    FlashOutput out2(10);
    longTag.write(out2);
    EXPECT_EQ(out2.getSize(), 69);
    EXPECT_EQ(out2.getBuf()[0] | out2.getBuf()[1] << 8, 12 << 6 | 0x3F);
    EXPECT_EQ(out2.getBuf()[2], 63);
}

}  // namespace

namespace {

// A sprite placement with a load handler read from a template, processed and written again: the
// handler's strings are substituted and its length word follows.
TEST(ProgramTest, ClipActionsThroughReaderAndWriter) {
    using namespace velumo_test;
    InstallDir dir;
    dir.init();
    const Bytes program = hex("96 03 00 00 'x'0 96 05 00 00 '{v}'0 1D 00");
    TagList tags;
    tags.sprite(1, 1, TagList().showFrame().end())
        .tag(TAG_PLACE_OBJECT2, cat({u8(0x82), u16(1), u16(1), u16(0), u16(1), u16(1),
                                     u32(static_cast<uint32_t>(program.size())), program, u16(0)}))
        .showFrame()
        .end();
    auto file = FlashFile::parse("clip.swf", FlashBuffer(tags.movie(1, 5)));
    Values ctx{{"v", "LONGER"}};
    file->getMainScript()->apply(ctx);
    auto result = SwfCheck::checkMovie(file->generate()->toBytes());
    ASSERT_TRUE(result.ok) << result.error;
    const Json& handler = result.tags()[1]["clipActions"][0];
    EXPECT_EQ(handler["actions"].str(), "960300007800960800004c4f4e474552001d00") << result.json;
}

// A frame script of a template, processed as a generation does it: the variable in the function
// body, the With block and the jumped-over push grows, and every branch, body size and block
// size the independent decoder reads from the written movie still ends on an action.
TEST(ProgramTest, ProcessedTemplateKeepsEveryBranchOnAnAction) {
    using namespace velumo_test;
    InstallDir dir;
    dir.init();
    const Bytes script =
        hex("9B 06 00 'f'0 00 00 09 00 96 05 00 00 '{v}'0 3E "           // function f() { return "{v}"; }
            "96 03 00 00 'o'0 1C 94 02 00 09 00 96 05 00 00 '{v}'0 17 "  // with (o) { "{v}"; }
            "99 02 00 09 00 96 05 00 00 '{v}'0 17 "                      // a jump over a push
            "96 05 00 00 '{v}'0 17 9D 02 00 F2 FF 00");                  // an if back to the push before it
    TagList tags;
    tags.templateMarker().tag(TAG_DO_ACTION, script).showFrame().end();
    auto file = FlashFile::parse("script.swf", FlashBuffer(tags.movie(1, 5)));
    Values ctx{{"v", "LONGER"}};
    file->processFile(&ctx);
    auto movie = SwfCheck::checkMovie(file->generate()->toBytes());
    ASSERT_TRUE(movie.ok) << movie.error;
    Bytes written;
    for (const Json& t : movie.tags().items())
        if (t["type"].str() == "DoAction") written = hex(t["actions"].str());
    ASSERT_FALSE(written.empty()) << movie.json;
    EXPECT_EQ(written.size(), script.size() + 4 * 3);
    auto decoded = SwfCheck::checkActions(written);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(SwfCheck::strayBranches(decoded), std::vector<std::string>{}) << decoded.json;
    EXPECT_EQ(decoded.actions()[0]["bodySize"].integer(), 12) << decoded.json;

    // The check itself sees a jump into the middle of a record.
    auto stray = SwfCheck::checkActions(hex("99 02 00 01 00 96 03 00 00 'a'0 00"));
    EXPECT_EQ(SwfCheck::strayBranches(stray), std::vector<std::string>{"Jump at 0 leads to 6"});
}

// Texts that went to variables are read where they stood, and a script reads them inside
// tellTarget and with blocks as well as on its own timeline: there a plain name would be looked
// up on the target and come back empty. Played in the player, in the versions templates have.
TEST(ProgramTest, TextsMovedToVariablesReadTheSameInsideTellTargetAndWith) {
    using namespace velumo_test;
    InstallDir dir;
    dir.init();
    const std::string h(70000, 'h'), p(40000, 'p'), q(40000, 'q');
    struct {
        const char* name;
        const char* script;
    } cases[] = {
        // tellTarget ("clip") { trace ("{h}"); }  with (clip) { trace ("{h}"); }
        {"a text too long for a push record",
         "8B 05 00 'clip'0 96 05 00 00 '{h}'0 26 8B 01 00 00 "
         "96 06 00 00 'clip'0 1C 94 02 00 09 00 96 05 00 00 '{h}'0 26 "
         "96 03 00 00 'x'0 26 00"},
        // The same with "{p}" and "{q}" in a constant pool that they carry past 64 KB.
        {"a constant pool past 64 KB",
         "88 0F 00 03 00 'clip'0 '{p}'0 '{q}'0 "
         "8B 05 00 'clip'0 96 02 00 08 01 26 96 02 00 08 02 26 8B 01 00 00 "
         "96 02 00 08 00 1C 94 02 00 0C 00 96 02 00 08 01 26 96 02 00 08 02 26 "
         "96 03 00 00 'x'0 26 00"},
    };
    const std::vector<std::vector<std::string>> expected = {{h, h, "x"}, {p, q, p, q, "x"}};
    for (int version : {5, 6}) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + ", version " + std::to_string(version));
            TagList clip;
            clip.showFrame().end();
            TagList tags;
            tags.templateMarker()
                .sprite(1, 1, clip)
                .place2(1, 1, "clip")
                .tag(TAG_DO_ACTION, hex(cases[i].script))
                .showFrame()
                .end();
            auto file = FlashFile::parse("script.swf", FlashBuffer(tags.movie(1, version)));
            Values ctx{{"h", h}, {"p", p}, {"q", q}};
            file->processFile(&ctx);
            const Bytes movie = file->generate()->toBytes();
            const PlayResult r = MoviePlayer::instance().play(movie, {PlayStep::wait(200)});
            EXPECT_TRUE(r.errors.empty()) << r.describe();
            ASSERT_EQ(r.trace.size(), expected[i].size()) << r.describe();
            for (size_t t = 0; t < r.trace.size(); ++t)
                EXPECT_TRUE(r.trace[t] == expected[i][t])
                    << "trace " << t << " has " << r.trace[t].size() << " characters: " << r.trace[t].substr(0, 20);
        }
    }
}

}  // namespace
