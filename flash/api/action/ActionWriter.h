#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "flash/util/FlashBuffer.h"

namespace flash {

// Appends action records to a buffer: actions without data, records with data, pushes of every
// value type, branches to labels fixed up once the labels are bound, and blocks (function
// bodies, With) whose size word is filled when they close. The cursor of the buffer must stay at
// its end while the writer works.
//
// A record longer than its 16-bit length raises QEException ("actionTooLong"), a branch longer
// than its signed 16-bit distance "branchTooLong", one to a label never bound "badBranch"; callers that want their own message for
// these check the sizes first (recordFits, firstBadBranch).
class ActionWriter {
public:
    // With joinPushes, a value goes into the push record just written when it still fits there
    // and nothing was written or bound since; otherwise every value is a push record of its own.
    explicit ActionWriter(FlashBuffer& out, bool joinPushes = false) : out_(out), joinPushes_(joinPushes) {}

    int size() const { return out_.getSize(); }
    static constexpr long long kMaxRecord = 0xFFFF;
    static bool recordFits(long long dataSize) { return dataSize <= kMaxRecord; }

    // An action without data (code below 0x80).
    void action(int code);
    // A record with its data (code 0x80 or more).
    void record(int code, std::span<const uint8_t> data);
    // The record's 16-bit length, checked.
    static void writeLength(FlashBuffer& out, int code, long long len);

    void pushString(std::string_view s);
    // A push record of its own that leaves the string on the stack; a string too long for one
    // record is pushed in pieces, StringAdd joining each to the pieces before it. No piece ends
    // inside a UTF-8 sequence or between the braces of "{{". Only the terminator, an optional
    // StringAdd and the next push header stand between two pieces (textSeamAt finds them, so a
    // reader of the movie's bytes can read the text back whole).
    void pushText(std::string_view s);
    // The length of the seam that pushText leaves between two pieces of a text, when the bytes at
    // `nul` (a string's terminator) begin one: the terminator, an optional StringAdd, and the next
    // Push record's code, length and string type. Zero when they do not.
    static std::size_t textSeamAt(std::string_view bytes, std::size_t nul);
    void pushFloat(float f);
    void pushNull();
    void pushUndefined();
    void pushRegister(int r);
    void pushBoolean(bool b);
    void pushDouble(double d);
    void pushInteger(int32_t i);
    // A constant pool index: one byte below 256, else two.
    void pushConstant(int index);
    // The next value starts a push record of its own.
    void breakPush() { lastPush_ = -1; }

    // Branches (Jump, If) to a label, bound before or after.
    using Label = int;
    Label newLabel();
    void bind(Label l);
    void branch(int code, Label l);
    struct BadBranch {
        Label label;
        bool unbound;  // else too long
    };
    // The first label, in the order they were made, that a branch cannot reach.
    std::optional<BadBranch> firstBadBranch() const;
    // Writes every branch distance.
    void resolveBranches();

    // A record whose data ends with a 16-bit size of the code that follows it (DefineFunction,
    // With): open writes the record with a size 0, close fills in the size of what was written
    // since. blockSize tells the size before closing.
    struct Block {
        int sizeAt;
        int code;
    };
    Block openBlock(int code, std::span<const uint8_t> dataBeforeSize);
    int blockSize(const Block& b) const { return size() - (b.sizeAt + 2); }
    void closeBlock(const Block& b);

    // Overwrites a byte already written (WaitForFrame's count of the actions it skips).
    void patchByte(int at, int value);
    // Number of records from position from to the end.
    int recordsSince(int from) const;

private:
    void pushValue(int type, std::span<const uint8_t> value);
    int wordAt(int at) const;

    struct LabelState {
        int pos = -1;
        std::vector<int> fixups;  // positions of the 16-bit distances that lead here
    };

    FlashBuffer& out_;
    bool joinPushes_;
    int lastPush_ = -1;
    std::vector<LabelState> labels_;
};

}  // namespace flash
