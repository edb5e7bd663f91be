/*
 * Pairs a button's condition flags with the action bytes that run on them. Construction refuses a
 * null program, so write can always dereference it.
 */
#include "flash/api/button/ActionCondition.h"

#include <stdexcept>

#include "flash/util/FlashOutput.h"

namespace flash {

ActionCondition::ActionCondition(int condition, std::shared_ptr<Program> program)
    : condition(condition), program(std::move(program)) {
    if (!this->program) throw std::invalid_argument("action condition without program");
}

void ActionCondition::write(FlashOutput& out) {
    out.writeWord(condition);
    program->write(static_cast<FlashBuffer&>(out));
}

}  // namespace flash
