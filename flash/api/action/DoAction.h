#pragma once

#include <memory>

#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"

namespace flash {

class Parser;
class Program;

// The DoAction tag (12): a frame's action list.
class DoAction : public FlashObject {
public:
    explicit DoAction(std::shared_ptr<Program> program);

    int getTag() const override { return TAG_DO_ACTION; }
    void write(FlashOutput& out) override;
    void apply(Context& ctx) override;
    bool _isConstant() override;

    // The tag header already read: the program is the tag body.
    static std::shared_ptr<DoAction> parse(Parser& p);

    const std::shared_ptr<Program>& getProgram() const { return program; }

private:
    std::shared_ptr<Program> program;
};

}  // namespace flash
