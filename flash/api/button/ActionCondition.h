#pragma once

#include <memory>

#include "flash/api/FlashItem.h"
#include "flash/api/action/Program.h"

namespace flash {

// The actions a button runs on the transitions its condition flags name (a DefineButton2 action
// record); a DefineButton has one with condition 0.
class ActionCondition : public FlashItem {
public:
    ActionCondition(int condition, std::shared_ptr<Program> program);

    int getCondition() const { return condition; }
    const std::shared_ptr<Program>& getProgram() const { return program; }

    // The condition word, then the action bytes.
    void write(FlashOutput& out) override;

private:
    int condition;
    std::shared_ptr<Program> program;
};

}  // namespace flash
