#include "flash/api/Script.h"

#include "flash/api/SetBackgroundColor.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/parser/KeptFrames.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"

namespace flash {

Script::Script(int id, int frameCount) : timeline(frameCount < 0 ? 1 : frameCount + 1) { this->id = id; }

void Script::addGlobalCommand(std::shared_ptr<GenericCommand> cmd) {
    if (!gl_commands) gl_commands.emplace();
    gl_commands->addElement(std::move(cmd));
}

// The objects after the last frame are written with the sprite, so their definitions are
// collected as well; otherwise a placement there would name a character never defined.
void Script::collectDeps(DepsCollector& dc) {
    // Held frames: each placement names its definition, as the objects would.
    if (isKept()) {
        for (int i : kept->placed) dc.addDep(kept->defs[static_cast<size_t>(i)].def);
        return;
    }
    timeline.collectDeps(dc);
    for (auto& o : zero_frame) {
        if (o) o->collectDeps(dc);
    }
}

void Script::collectFonts(FontsCollector& fc) {
    if (!fc.firstVisit(this)) return;
    // Held frames: each placement offers its definition, as the objects would.
    if (isKept()) {
        for (int i : kept->placed) kept->defs[static_cast<size_t>(i)].def->collectFonts(fc);
        return;
    }
    timeline.collectFonts(fc);
    for (auto& o : zero_frame) {
        if (o) o->collectFonts(fc);
    }
}

void Script::apply(Context& c) {
    open();
    if (!timeline.isConstant() && !isProcessed) timeline.apply(c);
}

void Script::write(FlashOutput& fob) {
    if (isKept()) {
        writeKept(fob);
        return;
    }
    int start = fob.getPos();
    fob.setPos(start + 6);
    fob.writeDefID(*this);
    fob.writeWord(getFrameCount());
    if (bkgColor) bkgColor->write(fob);
    zero_frame.write(fob);
    timeline.write(fob);
    fob.writeTag(TAG_END, 0);
    fob.writeLongTagAt(TAG_DEFINE_SPRITE, fob.getPos() - start - 6, start);
}

void Script::generate(FlashOutput& fob) {
    open();
    fob.writeWord(getFrameCount());
    if (bkgColor) bkgColor->write(fob);
    DepsCollector dc([this](FontsCollector& fc) { collectFonts(fc); });
    dc.expectDefinitions(fob.expectedDefinitions());
    timeline.generate(fob, dc);
    fob.writeTag(TAG_END, 0);
}

}  // namespace flash
