#pragma once

#include <memory>
#include <span>

#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"

namespace flash {

class Parser;
class Program;

// The DoAction tag (12): a frame's action list.
class DoAction : public FlashObject {
public:
    explicit DoAction(std::shared_ptr<Program> program);
    // Over action bytes read from a movie, which the reader's arena keeps (see keepInArena) as
    // long as this object (made there). The program is made from them only when someone asks
    // for it: a movie that is read and written back never needs one.
    struct ReadBytes {};
    DoAction(std::span<const uint8_t> bytes, ReadBytes) : bytes(bytes) {}

    int getTag() const override { return TAG_DO_ACTION; }
    void write(FlashOutput& out) override;
    void apply(Context& ctx) override;
    bool _isConstant() override;

    // The tag header already read: the program is the tag body.
    static std::shared_ptr<DoAction> parse(Parser& p);

    const std::shared_ptr<Program>& getProgram() const;

private:
    mutable std::shared_ptr<Program> program;
    std::span<const uint8_t> bytes;  // until the program is made
};

}  // namespace flash
