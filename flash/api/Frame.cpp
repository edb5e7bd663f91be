/*
 * Builds a frame's placements and removals and walks its objects to write them, collect
 * dependencies and fonts, substitute template variables and test for constancy. Null entries in
 * the list are skipped by every walk. generate writes the label, then each object after the
 * definitions it still needs, then ShowFrame.
 */
#include "flash/api/Frame.h"

#include "flash/api/Instance.h"
#include "flash/api/RemoveObject.h"
#include "flash/api/TagCode.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"

namespace flash {

std::shared_ptr<Instance> Frame::addInstance(std::shared_ptr<FlashDef> def, int depth, std::optional<Matrix> m,
                                             std::optional<CXForm> cx) {
    auto inst = std::make_shared<Instance>();
    inst->def = std::move(def);
    inst->depth = depth;
    inst->matrix = std::move(m);
    inst->cxform = std::move(cx);
    addElement(inst);
    return inst;
}

std::shared_ptr<RemoveObject> Frame::removeInstance(int depth) {
    auto ro = std::make_shared<RemoveObject>(nullptr, depth);
    addElement(ro);
    return ro;
}

void Frame::writeLabel(FlashOutput& fob, const std::optional<std::string>& label) {
    if (!label) return;
    // The FrameLabel length counts the terminating zero byte, so the label "intro" gives a length
    // of 6.
    fob.writeTag(TAG_FRAME_LABEL, static_cast<int>(label->size()) + 1);
    fob.writeStringZ(*label);
}

void Frame::writeShowFrame(FlashOutput& fob) { fob.writeTag(TAG_SHOW_FRAME, 0); }

void Frame::write(FlashOutput& fob) { write(fob, name, objects); }

// Unlike write, this writes each object through FlashObject::generate, which first writes any
// definitions the output does not hold yet.
void Frame::generate(FlashOutput& fob, DepsCollector& dc) {
    writeLabel(fob, name);
    for (auto& o : objects)
        if (o) o->generate(fob, dc);
    writeShowFrame(fob);
}

void Frame::collectDeps(DepsCollector& dc) {
    for (auto& o : objects)
        if (o) o->collectDeps(dc);
}

void Frame::collectFonts(FontsCollector& fc) {
    for (auto& o : objects)
        if (o) o->collectFonts(fc);
}

void Frame::apply(Context& c) {
    // Every object gets the same context; Instance::apply itself decides whether its definition is
    // substituted at this placement.
    if (name) name = c.apply(*name);
    for (auto& o : objects)
        if (o) o->apply(c);
}

// A label with a variable counts too: otherwise it would be substituted only when some other
// object of the script happened to hold a variable.
bool Frame::isConstant() {
    if (FlashObject::hasVar(name)) return false;
    for (auto& o : objects) {
        if (o && !o->isConstant()) return false;
    }
    return true;
}

}  // namespace flash
