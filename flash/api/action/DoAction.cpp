#include "flash/api/action/DoAction.h"

#include <stdexcept>

#include "flash/api/action/Program.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

DoAction::DoAction(std::shared_ptr<Program> program) : program(std::move(program)) {
    if (!this->program) throw std::invalid_argument("DoAction without program");
}

void DoAction::write(FlashOutput& out) {
    out.writeTag(TAG_DO_ACTION, program->getLength());
    program->write(static_cast<FlashBuffer&>(out));
}

void DoAction::apply(Context& ctx) { program->apply(ctx); }

bool DoAction::_isConstant() { return program->isConstant(); }

std::shared_ptr<DoAction> DoAction::parse(Parser& p) {
    // The program is made in the reader's arena, so its bytes can sit there too.
    auto bytes = p.keepInArena(p.takeRest());
    return p.make<DoAction>(p.make<Program>(bytes, FlashBuffer::Borrowed{}));
}

}  // namespace flash
