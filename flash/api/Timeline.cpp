/*
 * Each Timeline operation walks the frames in order and forwards to the matching Frame method,
 * skipping null slots. newFrame appends an empty frame and returns it for the caller to fill.
 */
#include "flash/api/Timeline.h"

namespace flash {

std::shared_ptr<Frame> Timeline::newFrame() {
    auto f = std::make_shared<Frame>();
    addElement(f);
    return f;
}

void Timeline::write(FlashOutput& fob) {
    for (auto& f : objects)
        if (f) f->write(fob);
}

void Timeline::generate(FlashOutput& fob, DepsCollector& dc) {
    for (auto& f : objects)
        if (f) f->generate(fob, dc);
}

void Timeline::collectDeps(DepsCollector& dc) {
    for (auto& f : objects)
        if (f) f->collectDeps(dc);
}

void Timeline::collectFonts(FontsCollector& fc) {
    for (auto& f : objects)
        if (f) f->collectFonts(fc);
}

void Timeline::apply(Context& c) {
    for (auto& f : objects)
        if (f) f->apply(c);
}

// The timeline is constant only if every non-null frame is. An empty timeline counts as constant,
// so Script::apply skips it.
bool Timeline::isConstant() {
    for (auto& f : objects) {
        if (f && !f->isConstant()) return false;
    }
    return true;
}

}  // namespace flash
