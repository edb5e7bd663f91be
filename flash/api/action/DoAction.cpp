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
    if (p.getTagEndPos() > p.getSize() || p.getPos() > p.getTagEndPos())
        throwReadPastEnd(p.getPos(), p.getTagEndPos() - p.getPos(), p.getSize());
    return std::make_shared<DoAction>(std::make_shared<Program>(p.getBuf(), p.getPos(), p.getTagEndPos()));
}

}  // namespace flash
