// Action bytes and shape tags come from template movies that users open and e-mail: the
// constancy test, the rewrite with substitution and branch relocation, the clip-action block and
// the shapes kept as bytes must give a result or a library error for any bytes, never a crash or
// a hang, and what they give must write back.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "flash/api/action/ClipActions.h"
#include "flash/api/action/Program.h"
#include "flash/api/shape/LazyShape.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace {

void rewrite(flash::Program& program) {
    flash::StandardContext ctx;
    ctx.setValue("v", "a longer value");
    ctx.setValue("e", "");
    program.apply(ctx);
    // What a rewrite writes is a well-formed list: records inside the list, branches on action
    // starts. Rewriting it again may only fail on what the substitution itself does.
    try {
        program.apply(ctx);
    } catch (const flash::QEException& e) {
        if (e.getMessageKey() != "actionTooLong" && e.getMessageKey() != "branchTooLong") __builtin_trap();
    }
}

}  // namespace

// The first byte picks what reads the rest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    try {
        flash::FlashOutput out(0);
        switch (data[0] % 4) {
            case 0: {
                flash::Program program(bytes);
                (void)program._isConstant();
                rewrite(program);
                program.write(out);
                break;
            }
            case 1: {
                // Bit 2 of the selector picks the later movies' form.
                const int version = (data[0] & 4) ? 6 : 5;
                out.setVersion(version);
                flash::FlashBuffer in(bytes);
                auto block = flash::ClipActions::parse(in, version);
                (void)block->isConstant();
                for (const auto& action : block->getActions()) rewrite(*action->getProgram());
                block->write(out);
                break;
            }
            case 2: {
                flash::Parser p(bytes);
                p.getTag();
                flash::LazyShape::parse(p)->write(out);
                break;
            }
            default: {
                flash::Parser p(bytes);
                p.getTag();
                flash::LazyMorphShape::parse(p)->write(out);
                break;
            }
        }
    } catch (const flash::QEException&) {
    } catch (const std::out_of_range&) {  // substitution of a text ending in an unpaired "{"
    } catch (const std::length_error&) {  // names nested beyond the substitution's limit
    }
    return 0;
}
