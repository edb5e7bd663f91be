/*
 * Checks ActionWriter, which appends action records to a FlashBuffer, against three readings of
 * the same bytes: hand-written hex, the library's Program reader and an independent parser that
 * SwfCheck runs and reports as JSON. cases() holds one writer script per kind of record, with its
 * expected bytes and the line that describe() must build from the parser's output. The other tests
 * cover the name table for every simple action code, the errors for records, blocks and branches
 * that do not fit, the label report a caller can use for its own message, and a joined push that
 * spills into a new record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/HexBytes.h"
#include "flash/api/action/ActionCode.h"
#include "flash/api/action/ActionWriter.h"
#include "flash/api/action/Program.h"
#include "flash/util/Context.h"
#include "flash/util/QEException.h"
#include "support/ErrorKey.h"
#include "support/SwfCheck.h"

using namespace flash;
using namespace velumo_test;

namespace {

using Bytes = std::vector<uint8_t>;

using velumo_test::hex;

// Each char passes through unsigned char, since std::tolower needs a value that fits unsigned
// char.
std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// What the independent parser decoded, one line per action: the name (lower case, as the
// parser and the format spell names differently), then the pushed values, a branch's
// offset or a block's size.
std::string describe(const Json& actions) {
    // v["type"] is used directly as an index, so the parser's type numbers must fall within these
    // nine entries, in this order.
    static const char* const kValueTypes[] = {"boolean",  "constant", "float32", "float64",  "null",
                                              "register", "sint32",   "string",  "undefined"};
    std::string out;
    for (const Json& a : actions.items()) {
        const std::string name = lower(a["action"].str());
        // Stops at the end marker, so the End each list finishes with never shows in a
        // description.
        if (name == "end") break;
        out += out.empty() ? name : "; " + name;
        for (const Json& v : a["values"].items()) {
            out += std::string(" ") + kValueTypes[v["type"].integer()];
            const Json& value = v["value"];
            if (value.type() == Json::Type::String) out += ":" + value.str();
            if (value.type() == Json::Type::Number) {
                char number[32];
                // %g drops trailing zeros, so -1.0 prints as -1 and 1.5 as 1.5.
                std::snprintf(number, sizeof number, ":%g", value.num());
                out += number;
            }
            if (value.type() == Json::Type::Bool) out += value.boolean() ? ":true" : ":false";
        }
        // Only the number is appended, so a branch's offset and a block's size read alike, as in
        // "jump 1" or "with 6".
        if (a.has("offset")) out += " " + std::to_string(a["offset"].integer());
        if (a.has("bodySize")) out += " " + std::to_string(a["bodySize"].integer());
        if (a.has("size")) out += " " + std::to_string(a["size"].integer());
    }
    return out;
}

// joinPushes is handed to the writer, bytes is hex text for hex(), and decoded is the exact string
// describe must give.
struct Case {
    const char* what;
    bool joinPushes;
    std::function<void(ActionWriter&)> write;
    const char* bytes;
    const char* decoded;
};

// One row per kind of record: the writer must give these bytes, the library's reader must take
// them back unchanged, and the independent parser must see these actions in them.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"action", false, [](ActionWriter& w) { w.action(ACTION_PLAY); }, "06", "play"},
        {"record with data", false, [](ActionWriter& w) { w.record(ACTION_GOTO_FRAME, hex("02 00")); },
         "81 02 00 02 00", "gotoframe"},
        {"get url", false, [](ActionWriter& w) { w.record(ACTION_GET_URL, hex("'u'00 't'00")); },
         "83 04 00 'u'00 't'00", "geturl"},
        {"constant pool", false, [](ActionWriter& w) { w.record(ACTION_CONSTANT_POOL, hex("01 00 'a'00")); },
         "88 04 00 01 00 'a'00", "constantpool"},
        {"store register", false, [](ActionWriter& w) { w.record(ACTION_STORE_REGISTER, hex("01")); }, "87 01 00 01",
         "storeregister"},
        {"set target and goto label", false,
         [](ActionWriter& w) {
             // Two records in a row, each with its own length field.
             w.record(ACTION_SET_TARGET, hex("'t'00"));
             w.record(ACTION_GOTO_LABEL, hex("'l'00"));
         },
         "8B 02 00 't'00 8C 02 00 'l'00", "settarget; gotolabel"},
        {"url2, frame2, call", false,
         [](ActionWriter& w) {
             w.record(ACTION_GET_URL2, hex("40"));
             w.record(ACTION_GOTO_FRAME2, hex("01"));
             // A record with empty data still carries a length field.
             w.record(ACTION_CALL, {});
         },
         "9A 01 00 40 9F 01 00 01 9E 00 00", "geturl2; gotoframe2; call"},
        {"string", false, [](ActionWriter& w) { w.pushString("a"); }, "96 03 00 00 'a'00", "push string:a"},
        {"empty text", false, [](ActionWriter& w) { w.pushText(""); }, "96 02 00 00 00", "push string:"},
        {"float", false, [](ActionWriter& w) { w.pushFloat(-1.0f); }, "96 05 00 01 00 00 80 BF", "push float32:-1"},
        {"double, high word first", false, [](ActionWriter& w) { w.pushDouble(1.5); },
         "96 09 00 06 00 00 F8 3F 00 00 00 00", "push float64:1.5"},
        {"integer", false, [](ActionWriter& w) { w.pushInteger(-2); }, "96 05 00 07 FE FF FF FF", "push sint32:-2"},
        {"separate records", false,
         [](ActionWriter& w) {
             // Without joining, each push makes a record of its own.
             w.pushNull();
             w.pushUndefined();
         },
         "96 01 00 02 96 01 00 03", "push null; push undefined"},
        {"joined record", true,
         [](ActionWriter& w) {
             // With joining, all six values share one push record.
             w.pushNull();
             w.pushUndefined();
             w.pushRegister(3);
             w.pushBoolean(true);
             w.pushConstant(5);
             w.pushConstant(300);
         },
         "96 0B 00 02 03 04 03 05 01 08 05 09 2C 01",
         "push null undefined register:3 boolean:true constant:5 constant:300"},
        {"break and action end a joined push", true,
         [](ActionWriter& w) {
             w.pushString("a");
             // breakPush ends the record for a, and the action ends the one for b, so c starts a
             // third.
             w.breakPush();
             w.pushString("b");
             w.action(ACTION_GET_VARIABLE);
             w.pushString("c");
         },
         "96 03 00 00 'a'00 96 03 00 00 'b'00 1C 96 03 00 00 'c'00",
         "push string:a; push string:b; getvariable; push string:c"},
        {"forward branch", false,
         [](ActionWriter& w) {
             // Forward: the target is bound after play, so the branch is resolved only at the end;
             // its offset counts from the end of the branch record past the one-byte play, giving
             // 1.
             auto l = w.newLabel();
             w.branch(ACTION_JUMP, l);
             w.action(ACTION_PLAY);
             w.bind(l);
             w.resolveBranches();
         },
         "99 02 00 01 00 06", "jump 1; play"},
        {"backward branch", true,
         [](ActionWriter& w) {
             // Backward: the label sits at 0 and the branch record ends at 10, after a 5-byte push
             // record and its own 5 bytes, giving -10.
             auto l = w.newLabel();
             w.bind(l);
             w.pushBoolean(false);
             w.branch(ACTION_IF, l);
             w.resolveBranches();
         },
         "96 02 00 05 00 9D 02 00 F6 FF", "push boolean:false; if -10"},
        {"function", false,
         [](ActionWriter& w) {
             // closeBlock fills in the size of what was written since openBlock, here the one-byte
             // stop, giving 1.
             auto b = w.openBlock(ACTION_DEFINE_FUNCTION, hex("'f'00 01 00 'x'00"));
             w.action(ACTION_STOP);
             w.closeBlock(b);
         },
         "9B 08 00 'f'00 01 00 'x'00 01 00 07", "definefunction 1; stop"},
        {"with block", true,
         [](ActionWriter& w) {
             w.pushString("o");
             // Joining is on, but the block's size must cover only its body: the push inside is 6
             // bytes, and the push after the block cannot join it.
             auto b = w.openBlock(ACTION_WITH, {});
             w.pushString("a");
             w.closeBlock(b);
             w.pushString("b");  // after the block: a push of its own
         },
         "96 03 00 00 'o'00 94 02 00 06 00 96 03 00 00 'a'00 96 03 00 00 'b'00",
         "push string:o; with 6; push string:a; push string:b"},
        {"wait for frame", false,
         [](ActionWriter& w) {
             // Worked: the last data byte is a placeholder count at countAt; after play and the
             // push, recordsSince(start) is 2, and patchByte writes it there.
             w.record(ACTION_WAIT_FOR_FRAME, hex("01 00 00"));
             const int countAt = w.size() - 1;
             const int start = w.size();
             w.action(ACTION_PLAY);
             w.pushString("a");
             w.patchByte(countAt, w.recordsSince(start));
         },
         "8A 03 00 01 00 02 06 96 03 00 00 'a'00", "waitforframe; play; push string:a"},
    };
    return table;
}

}  // namespace

TEST(ActionWriter, WriterReaderAndParserAgreeOnEveryRecord) {
    std::vector<Bytes> lists;
    for (const Case& c : cases()) {
        // A fresh buffer and writer for each case, so no case sees another's bytes.
        FlashBuffer out(8);
        ActionWriter w(out, c.joinPushes);
        c.write(w);
        EXPECT_EQ(out.toBytes(), hex(c.bytes)) << c.what;

        // The reader walks every record (push values, branches, block sizes) and writes each
        // back as it was.
        Bytes list = hex(c.bytes);
        // The cases never write the end marker, so it is appended before the list is read.
        list.push_back(ACTION_END);
        Program p(list);
        // Each list must count as constant, and applying an empty context must give back the same
        // bytes.
        EXPECT_TRUE(p._isConstant()) << c.what;
        StandardContext ctx;
        p.apply(ctx);
        EXPECT_EQ(Bytes(p.bytes().begin(), p.bytes().end()), list) << c.what;
        lists.push_back(list);
    }
    // All lists go to the parser in one call, which returns one result per list in the same order.
    auto decoded = SwfCheck::checkActionLists(lists);
    ASSERT_EQ(decoded.size(), cases().size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        ASSERT_TRUE(decoded[i].ok) << cases()[i].what << ": " << decoded[i].error;
        EXPECT_EQ(describe(decoded[i].actions()), cases()[i].decoded) << cases()[i].what << "\n" << decoded[i].json;
        // The parser's end must equal the list length, so it read every byte and stopped at the
        // appended marker.
        EXPECT_EQ(decoded[i].value["end"].integer(), static_cast<long long>(lists[i].size())) << cases()[i].what;
        EXPECT_EQ(SwfCheck::strayBranches(decoded[i]), std::vector<std::string>{}) << cases()[i].what;
        // Our table names each code as the parser does.
        for (const Json& a : decoded[i].actions().items()) {
            // pos is a byte index into the list, where the record's action code sits.
            const int code = lists[i].at(static_cast<size_t>(a["pos"].integer()));
            EXPECT_EQ(lower(actionName(code)), lower(a["action"].str())) << cases()[i].what;
        }
    }
}

// Every code below 0x80, one after another, is read by the independent parser as the action of
// the name our table gives it; the table is ordered so that actionName finds each.
TEST(ActionWriter, EveryActionCodeHasTheParsersName) {
    // Only one-byte actions are written here, so every code lands in one sequence that the parser
    // reads end to end.
    FlashBuffer out(256);
    ActionWriter w(out);
    std::vector<std::string> names;
    for (const ActionName& a : actionNames()) {
        // Every table entry must be found again by its code.
        EXPECT_EQ(actionName(a.code), a.name);
        // Codes from 0x80 up carry a length and data, so they stay out of the bare sequence; END
        // is written once, last.
        if (a.code == ACTION_END || a.code >= 0x80) continue;
        w.action(a.code);
        names.push_back(lower(a.name));
    }
    // Codes missing from the table give the empty string.
    EXPECT_EQ(actionName(0x01), "");
    EXPECT_EQ(actionName(0xFF), "");
    w.action(ACTION_END);
    auto decoded = SwfCheck::checkActions(out.bytes());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    std::vector<std::string> parsed;
    for (const Json& a : decoded.actions().items())
        if (a["action"].str() != "End") parsed.push_back(lower(a["action"].str()));
    EXPECT_EQ(parsed, names);
}

TEST(ActionWriter, WhatDoesNotFitIsRefused) {
    struct Fault {
        const char* what;
        std::function<void(ActionWriter&)> write;
        const char* key;
    };
    // Worked sizes: a string push holds a type byte, the text and a terminator, so 65534
    // characters make 65536 bytes, one past the 16-bit length.
    const std::vector<Fault> faults = {
        {"record longer than 65535", [](ActionWriter& w) { w.record(ACTION_GET_URL, Bytes(65536, 'u')); },
         "actionTooLong"},
        {"string longer than one push", [](ActionWriter& w) { w.pushString(std::string(65534, 's')); },
         "actionTooLong"},
        {"block longer than 65535",
         [](ActionWriter& w) {
             // 65536 one-byte plays make a body one byte over the size field.
             auto b = w.openBlock(ACTION_WITH, {});
             for (int i = 0; i < 65536; ++i) w.action(ACTION_PLAY);
             w.closeBlock(b);
         },
         "actionTooLong"},
        {"branch never bound",
         [](ActionWriter& w) {
             // The label is never bound, so resolving cannot give an offset.
             w.branch(ACTION_JUMP, w.newLabel());
             w.resolveBranches();
         },
         "badBranch"},
        {"branch farther than 32767",
         [](ActionWriter& w) {
             auto l = w.newLabel();
             w.branch(ACTION_JUMP, l);
             // 32768 one-byte plays put the label 32768 bytes past the branch, one more than the
             // offset can hold.
             for (int i = 0; i < 32768; ++i) w.action(ACTION_PLAY);
             w.bind(l);
             w.resolveBranches();
         },
         "branchTooLong"},
    };
    for (const Fault& f : faults) {
        FlashBuffer out(8);
        ActionWriter w(out);
        // errorKey gives the message key of what the call threw, so only the kind of error is
        // compared.
        EXPECT_EQ(errorKey([&] { f.write(w); }), f.key) << f.what;
    }

    // A caller that words its own message learns which label fails, and why.
    FlashBuffer out(8);
    ActionWriter w(out);
    auto fine = w.newLabel();
    auto far = w.newLabel();
    // Bound before the jump, so this backward branch resolves at once and is not bad.
    w.bind(fine);
    w.branch(ACTION_JUMP, fine);
    EXPECT_FALSE(w.firstBadBranch());
    // far is not bound yet, so it is reported as unbound.
    w.branch(ACTION_IF, far);
    ASSERT_TRUE(w.firstBadBranch());
    EXPECT_EQ(w.firstBadBranch()->label, far);
    EXPECT_TRUE(w.firstBadBranch()->unbound);
    for (int i = 0; i < 32768; ++i) w.action(ACTION_PLAY);
    // Now bound but more than 32767 bytes away: still the first bad branch, though no longer
    // unbound.
    w.bind(far);
    ASSERT_TRUE(w.firstBadBranch());
    EXPECT_EQ(w.firstBadBranch()->label, far);
    EXPECT_FALSE(w.firstBadBranch()->unbound);
}

// A joined push starts a new record where the one before is full, so no record outgrows its
// length field.
TEST(ActionWriter, JoinedPushesSpillIntoANewRecordWhenFull) {
    FlashBuffer out(8);
    ActionWriter w(out, true);
    const std::string big(65530, 'x');
    w.pushString(big);  // 65532 bytes of data
    w.pushInteger(1);   // 5 more would make 65537
    w.pushNull();
    Bytes bytes = out.toBytes();
    // Total: the first record's 3-byte header and 65532 bytes, then a second 3-byte header and 6
    // bytes holding the integer's 5 and the null's 1.
    ASSERT_EQ(bytes.size(), 3u + 65532 + 3 + 6);
    EXPECT_EQ(Bytes(bytes.begin() + 3 + 65532, bytes.end()), hex("96 06 00 07 01 00 00 00 02"));
}
