#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "flash/api/FlashObject.h"
#include "flash/util/FlashBuffer.h"

namespace flash {

// A list of action records (SWF 5 byte code) kept as raw bytes. The library never decodes it
// into a tree: it copies, writes, tests for template variables and, during template processing,
// rewrites the strings and recomputes every branch that the longer or shorter strings move.
//
// Action bytes come from movies users open, so every read stays inside the record it belongs to
// and inside the list. Texts that substitution makes too long for where they stand are set as
// variables before the first action and read from them; a record or branch that still does not
// fit its 16-bit field raises QEException rather than being written wrapped.
class Program : public FlashObject {
public:
    // A branch or block size waiting for the action it points at to be rewritten.
    struct ForwardRef {
        ForwardRef(int jumpOffset, int targetOffset, int maxDistance = 0x7FFF)
            : jumpOffset(jumpOffset), targetOffset(targetOffset), maxDistance(maxDistance) {}
        int jumpOffset;    // index in the new body of the 16-bit word to fill
        int targetOffset;  // index in the old body of the action it leads to
        int maxDistance;   // largest distance the word can hold (signed branch or unsigned size)
    };
    // Pending words by the old position they wait for: a long list resolves each in log time.
    using ForwardRefs = std::multimap<int, ForwardRef>;

    // Copies bytes start..end-1.
    Program(const uint8_t* buf, int start, int end);
    explicit Program(std::span<const uint8_t> bytes);
    // Over bytes that the caller keeps as long as the program (the reader's arena): no copy.
    Program(std::span<uint8_t> storage, FlashBuffer::Borrowed b) : body(storage, b) {}

    int getLength() const { return body.getSize(); }
    int getPos() const { return body.getPos(); }
    void setPos(int p) { body.setPos(p); }
    std::span<const uint8_t> bytes() const { return body.bytes(); }

    // The records, no tag header.
    void write(FlashBuffer& out) const { out.writeFOB(body); }
    void write(FlashOutput& out) override;
    // Not a tag of its own: DoAction, clip actions and button conditions carry it.
    int getTag() const override { return -1; }
    bool _isConstant() override;
    void apply(Context& ctx) override;

    static void addForwardRef(ForwardRefs& refs, ForwardRef ref) { refs.emplace(ref.targetOffset, ref); }
    // Fills and drops every pending word whose target is the action at the current read position.
    void resolveForwardReferences(ForwardRefs& refs, FlashBuffer& out) const;

protected:
    explicit Program(int capacity) : body(capacity) {}

private:
    // The body substituted and relocated; pushed texts longer than hoistFrom bytes are set as
    // variables before the first action and read from them where they stood.
    FlashBuffer rewritten(Context& ctx, int hoistFrom);

protected:
    FlashBuffer body;
};

}  // namespace flash
