#pragma once

#include <cstdint>
#include <memory>

#include "flash/api/FlashItem.h"

namespace flash {

class Program;

// One clip-event handler of a placed sprite: the event flags it runs for and its actions.
class ClipAction : public FlashItem {
public:
    ClipAction(int flags, std::shared_ptr<Program> program);

    // UI16 flags, UI32 length of the program as it is now, the action bytes.
    void write(FlashOutput& out) override;
    bool isConstant();

    int getFlags() const { return flags; }
    const std::shared_ptr<Program>& getProgram() const { return program; }

private:
    int32_t flags;
    std::shared_ptr<Program> program;
};

}  // namespace flash
