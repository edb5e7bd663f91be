/*
 * Builds a stream of SWF actions in out_: one-byte codes below 0x80, and records from 0x80 with a
 * 16-bit length followed by data. While joinPushes_ is set, successive pushed values are merged
 * into one Push record. lastPush_ holds the offset of the Push that is still open, and every other
 * action, label binding or block close resets it to -1, so no value is appended to a record that
 * is no longer last. Branches are resolved in two steps: branch writes a zero offset and notes
 * where it sits, bind notes the label's position, and resolveBranches patches every offset at the
 * end. openBlock and closeBlock likewise fill in a size field once the block's contents are
 * written.
 */
#include "flash/api/action/ActionWriter.h"

#include <algorithm>
#include <bit>
#include <string>

#include "flash/api/action/ActionCode.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// The longest piece of one string that a push record holds: room is left for its type byte and
// terminator within the record's 16-bit length.
constexpr int kMaxPushedPiece = 65000;

// Where to cut a long string so that no piece ends inside a multi-byte UTF-8 sequence (movies
// of version 6 and later read their strings as UTF-8) or between the two braces of an escaped
// "{{" (a template's pieces are substituted one by one).
std::size_t pieceEnd(std::string_view s, std::size_t from) {
    // At most kMaxPushedPiece bytes are taken, and a string end that falls within that range needs
    // no cut.
    std::size_t end = std::min(s.size(), from + kMaxPushedPiece);
    if (end == s.size()) return end;
    // Backs up over at most three UTF-8 continuation bytes (10xxxxxx) so that the cut falls before
    // a lead byte. For example, if s[end] is the third byte of a 3-byte character, end moves back
    // two.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80; ++back) --end;
    std::size_t braces = 0;
    while (braces < end - from && s[end - 1 - braces] == '{') ++braces;
    if (braces % 2 == 1) --end;
    return end;
}

// Writes the value little-endian, lowest byte first.
void putDWord(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Throws actionTooLong, naming the code in hex and the length, when recordFits rejects len;
// otherwise it writes the length as a word.
void ActionWriter::writeLength(FlashBuffer& out, int code, long long len) {
    if (!recordFits(len))
        throw QEException("actionTooLong", QEException::Parameters{Util::b2h(code), std::to_string(len)});
    out.writeWord(static_cast<int>(len));
}

void ActionWriter::action(int code) {
    out_.writeByte(code);
    // A one-byte action closes any open Push, so the next value starts a new record after it.
    lastPush_ = -1;
}

void ActionWriter::record(int code, std::span<const uint8_t> data) {
    const long long len = static_cast<long long>(data.size());
    if (!recordFits(len))
        throw QEException("actionTooLong", QEException::Parameters{Util::b2h(code), std::to_string(len)});
    out_.writeByte(code);
    out_.writeWord(static_cast<int>(len));
    out_.writeArray(data);
    lastPush_ = -1;
}

void ActionWriter::pushValue(int type, std::span<const uint8_t> value) {
    // added counts the type byte plus the value. When joining, the value is appended at the end of
    // the stream, which is the end of the Push at lastPush_, and that record's length word at
    // lastPush_ + 1 is raised in place. For example, an integer joining a Push of length 6 makes
    // it 6 + 5 = 11.
    const long long added = 1 + static_cast<long long>(value.size());
    if (joinPushes_ && lastPush_ >= 0) {
        const int length = wordAt(lastPush_ + 1);
        if (recordFits(length + added)) {
            out_.writeByte(type);
            out_.writeArray(value);
            out_.writeWordAt(static_cast<int>(length + added), lastPush_ + 1);
            return;
        }
    }
    if (!recordFits(added))
        throw QEException("actionTooLong", QEException::Parameters{Util::b2h(ACTION_PUSH), std::to_string(added)});
    // Otherwise a new Push record starts here, and its offset becomes lastPush_ so that later
    // values can join it.
    const int start = out_.getPos();
    out_.writeByte(ACTION_PUSH);
    out_.writeWord(static_cast<int>(added));
    out_.writeByte(type);
    out_.writeArray(value);
    lastPush_ = start;
}

void ActionWriter::pushString(std::string_view s) {
    // A PUSH_STRING value ends with a zero byte, which is appended to the copy.
    std::vector<uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    pushValue(PUSH_STRING, v);
}

// The size + 2 check counts the type byte and the terminator. Longer text is pushed in pieces cut
// by pieceEnd, each piece in its own Push, and every piece after the first is followed by
// StringAdd, so the player joins them back into one string on the stack.
void ActionWriter::pushText(std::string_view s) {
    breakPush();
    if (recordFits(static_cast<long long>(s.size()) + 2)) {
        pushString(s);
        breakPush();
        return;
    }
    // For example, 150000 ASCII bytes become pieces of 65000, 65000 and 20000, with StringAdd
    // after the second and the third.
    for (std::size_t at = 0, n = 0; at < s.size(); ++n) {
        const std::size_t end = pieceEnd(s, at);
        breakPush();
        pushString(s.substr(at, end - at));
        if (n > 0) action(ACTION_STRING_ADD);
        at = end;
    }
    breakPush();
}

// Given the offset of a string's terminator, this checks whether the string continues in another
// piece laid out as pushText writes it: an optional StringAdd, then a Push whose first value is a
// string. It returns the distance from the terminator to that next string's first byte, or 0 when
// no such seam follows. For example, with the terminator at 10, StringAdd at 11, Push at 12 and
// the type at 15, it returns 16 - 10 = 6.
std::size_t ActionWriter::textSeamAt(std::string_view bytes, std::size_t nul) {
    std::size_t p = nul + 1;
    if (p < bytes.size() && static_cast<uint8_t>(bytes[p]) == ACTION_STRING_ADD) ++p;
    // The Push record's code, its two length bytes, then the string type of its first value.
    if (p + 4 > bytes.size() || static_cast<uint8_t>(bytes[p]) != ACTION_PUSH ||
        static_cast<uint8_t>(bytes[p + 3]) != PUSH_STRING)
        return 0;
    return p + 4 - nul;
}

void ActionWriter::pushFloat(float f) {
    uint8_t v[4];
    putDWord(v, std::bit_cast<uint32_t>(f));
    pushValue(PUSH_FLOAT, v);
}

void ActionWriter::pushNull() { pushValue(PUSH_NULL, {}); }

void ActionWriter::pushUndefined() { pushValue(PUSH_UNDEFINED, {}); }

void ActionWriter::pushRegister(int r) {
    const uint8_t v[1] = {static_cast<uint8_t>(r)};
    pushValue(PUSH_REGISTER, v);
}

void ActionWriter::pushBoolean(bool b) {
    const uint8_t v[1] = {static_cast<uint8_t>(b)};
    pushValue(PUSH_BOOLEAN, v);
}

// Splits the IEEE bits into two 32-bit words, high word first and each little-endian, which is the
// order PUSH_DOUBLE uses.
void ActionWriter::pushDouble(double d) {
    const auto bits = std::bit_cast<uint64_t>(d);
    uint8_t v[8];
    putDWord(v, static_cast<uint32_t>(bits >> 32));
    putDWord(v + 4, static_cast<uint32_t>(bits));
    pushValue(PUSH_DOUBLE, v);
}

void ActionWriter::pushInteger(int32_t i) {
    uint8_t v[4];
    putDWord(v, static_cast<uint32_t>(i));
    pushValue(PUSH_INTEGER, v);
}

void ActionWriter::pushConstant(int index) {
    if (index < 0 || index > 0xFFFF) throwBadValue("constant index", index);
    // Indexes below 256 use the 1-byte form and others the 2-byte little-endian form, so 300
    // (0x12C) is written as 0x2C 0x01.
    if (index < 256) {
        const uint8_t v[1] = {static_cast<uint8_t>(index)};
        pushValue(PUSH_CONSTANT8, v);
    } else {
        const uint8_t v[2] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
        pushValue(PUSH_CONSTANT16, v);
    }
}

// A label is its index into labels_, which stays valid as more labels are added.
ActionWriter::Label ActionWriter::newLabel() {
    labels_.emplace_back();
    return static_cast<Label>(labels_.size() - 1);
}

void ActionWriter::bind(Label l) {
    labels_.at(static_cast<std::size_t>(l)).pos = size();
    // Binding closes the open Push: a branch may land here, so a value pushed afterwards must not
    // join a record that starts before the target.
    lastPush_ = -1;
}

void ActionWriter::branch(int code, Label l) {
    out_.writeByte(code);
    out_.writeWord(2);
    // Notes the position of the 2-byte offset, which is written as zero until resolveBranches
    // patches it.
    labels_.at(static_cast<std::size_t>(l)).fixups.push_back(size());
    out_.writeWord(0);
    lastPush_ = -1;
}

// Finds the first label that has branches but was never bound (flag true), or whose distance from
// some branch falls outside the signed 16-bit range (flag false). It neither throws nor writes
// anything.
std::optional<ActionWriter::BadBranch> ActionWriter::firstBadBranch() const {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const LabelState& l = labels_[i];
        if (l.pos < 0 && !l.fixups.empty()) return BadBranch{static_cast<Label>(i), true};
        for (int at : l.fixups) {
            // Offsets count from the end of the branch record, two bytes past at. For example,
            // with at = 10 and the label at 40, the offset is 40 - 12 = 28.
            const long distance = static_cast<long>(l.pos) - (at + 2);
            if (distance < -0x8000 || distance > 0x7FFF) return BadBranch{static_cast<Label>(i), false};
        }
    }
    return std::nullopt;
}

// Patches every recorded branch offset, so it is meant to run once all labels are bound. The error
// for an unbound label reads the branch's code three bytes before its offset field, past the two
// length bytes.
void ActionWriter::resolveBranches() {
    for (const LabelState& l : labels_) {
        for (int at : l.fixups) {
            if (l.pos < 0)  // a branch to a label never bound leads nowhere
                throw QEException("badBranch", QEException::Parameters{Util::b2h(out_.getByteAt(at - 3) & 0xFF),
                                                                       std::to_string(at - 3), "-1"});
            const long distance = static_cast<long>(l.pos) - (at + 2);
            if (distance < -0x8000 || distance > 0x7FFF)
                throw QEException("branchTooLong",
                                  QEException::Parameters{std::to_string(at), std::to_string(distance)});
            out_.writeWordAt(static_cast<int>(distance), at);
        }
    }
}

// Writes the record with two zero bytes after the given data as a placeholder size; sizeAt points
// at them, the last two bytes written.
ActionWriter::Block ActionWriter::openBlock(int code, std::span<const uint8_t> dataBeforeSize) {
    std::vector<uint8_t> data(dataBeforeSize.begin(), dataBeforeSize.end());
    data.push_back(0);
    data.push_back(0);
    record(code, data);
    return Block{size() - 2, code};
}

// Fills the placeholder with blockSize once it fits the record limit, then closes the open Push,
// so a later value cannot grow a record inside the block after its size has been fixed.
void ActionWriter::closeBlock(const Block& b) {
    const int n = blockSize(b);
    if (!recordFits(n))
        throw QEException("actionTooLong", QEException::Parameters{Util::b2h(b.code), std::to_string(n)});
    out_.writeWordAt(n, b.sizeAt);
    lastPush_ = -1;
}

void ActionWriter::patchByte(int at, int value) {
    // Rejects any offset outside the bytes written so far.
    if (at < 0 || at >= size()) throwReadPastEnd(at, 1, size());
    out_.getBuf()[at] = static_cast<uint8_t>(value);
}

// Reads a little-endian 16-bit word as an unsigned value from 0 to 65535.
int ActionWriter::wordAt(int at) const { return (out_.getByteAt(at) & 0xFF) | (out_.getByteAt(at + 1) & 0xFF) << 8; }

// Steps one byte for codes below 0x80 and three plus the length word for the rest. For example,
// Play followed by a Push of length 6 counts 2 records over 1 + 9 bytes.
int ActionWriter::recordsSince(int from) const {
    int count = 0;
    for (int at = from; at < size(); ++count) {
        const int code = out_.getByteAt(at) & 0xFF;
        at += code < 0x80 ? 1 : 3 + wordAt(at + 1);
    }
    return count;
}

}  // namespace flash
