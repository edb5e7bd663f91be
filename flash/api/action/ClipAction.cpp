/*
 * Writes one clip-event handler in the form that the output's movie version calls for.
 * Construction requires a program.
 */
#include "flash/api/action/ClipAction.h"

#include <stdexcept>

#include "flash/api/action/Program.h"
#include "flash/util/FlashOutput.h"

namespace flash {

ClipAction::ClipAction(int flags, std::shared_ptr<Program> program, int keyCode)
    : flags(flags), keyCode(keyCode), program(std::move(program)) {
    if (!this->program) throw std::invalid_argument("clip action without program");
}

void ClipAction::write(FlashOutput& out) {
    // Before version 6, no key-code byte is written, whatever the flags hold.
    if (!hasLongFlags(out.getVersion())) {
        out.writeWord(flags);
        out.writeDWord(program->getLength());
    } else if (flags & KEY_PRESS) {
        out.writeDWord(flags);
        // The key-code byte counts in the length, so a 100-byte program is written with length
        // 101.
        out.writeDWord(program->getLength() + 1);
        out.writeByte(keyCode);
    } else {
        out.writeDWord(flags);
        out.writeDWord(program->getLength());
    }
    program->write(static_cast<FlashBuffer&>(out));
}

bool ClipAction::isConstant() { return program->isConstant(); }

}  // namespace flash
