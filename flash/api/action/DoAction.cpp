/*
 * Holds a frame's action list either as a Program or as raw bytes read from a movie. When no
 * program was made, write copies the raw bytes straight into the tag. Apply and the constant check
 * build the program first, through getProgram.
 */
#include "flash/api/action/DoAction.h"

#include <climits>
#include <stdexcept>

#include "flash/api/action/Program.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

DoAction::DoAction(std::shared_ptr<Program> program) : program(std::move(program)) {
    if (!this->program) throw std::invalid_argument("DoAction without program");
}

// A copy of the bytes: the program may outlive this object and the arena they sit in.
const std::shared_ptr<Program>& DoAction::getProgram() const {
    if (!program) program = std::make_shared<Program>(std::span<const uint8_t>(bytes));
    return program;
}

void DoAction::write(FlashOutput& out) {
    if (!program) {
        if (bytes.size() > INT32_MAX) throwBadValue("tag length", static_cast<long long>(bytes.size()));
        out.writeTag(TAG_DO_ACTION, static_cast<int>(bytes.size()));
        out.writeArray(bytes);
        return;
    }
    // Once a program exists, even one only asked for, its current length and bytes are written, so
    // texts substituted by apply reach the output.
    out.writeTag(TAG_DO_ACTION, program->getLength());
    program->write(static_cast<FlashBuffer&>(out));
}

void DoAction::apply(Context& ctx) { getProgram()->apply(ctx); }

bool DoAction::_isConstant() { return getProgram()->isConstant(); }

std::shared_ptr<DoAction> DoAction::parse(Parser& p) {
    return p.make<DoAction>(p.keepInArena(p.takeRest()), ReadBytes{});
}

}  // namespace flash
