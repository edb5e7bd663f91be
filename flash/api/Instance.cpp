/*
 * Reads placements from PlaceObject and PlaceObject2 tags and writes each one back as
 * PlaceObject2. The writer sets one flag bit per optional field present, then writes the fields in
 * that flag order. Placements that carry a command are skipped by substitution and count as not
 * constant. A placed definition is substituted only when the context claims it.
 */
#include "flash/api/Instance.h"

#include "flash/api/FlashFile.h"
#include "flash/api/Script.h"
#include "flash/api/action/ClipActions.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

enum PlaceFlags : int {
    HAS_ACTIONS = 0x80,
    HAS_CLIP = 0x40,
    HAS_NAME = 0x20,
    HAS_RATIO = 0x10,
    HAS_CXFORM = 0x08,
    HAS_MATRIX = 0x04,
    HAS_CHARACTER = 0x02,
    IS_MOVE = 0x01,
};

// PlaceObject2 reads its colour transform with alpha terms. A transform without them (read from
// a PlaceObject, or built without alpha) is written in that form with alpha left as it is.
CXForm withAlphaTerms(const CXForm& cx) {
    if (cx.getWithAlpha()) return cx;
    CXForm a = cx;
    a.setWithAlpha(true);
    a.setAAdd(0);
    // An alpha multiply of 256 is 1.0 in 8.8 fixed point and the alpha add is 0, so alpha stays
    // unchanged.
    if (cx.hasMul()) {
        a.setAMul(256);
    } else {
        a.setRMul(0);
        a.setGMul(0);
        a.setBMul(0);
        a.setAMul(0);
    }
    return a;
}

}  // namespace

bool Instance::isScript() const { return std::dynamic_pointer_cast<Script>(def) != nullptr; }

std::shared_ptr<Script> Instance::getScript() const { return std::dynamic_pointer_cast<Script>(def); }

void Instance::collectDeps(DepsCollector& dc) { dc.addDep(def); }

void Instance::collectFonts(FontsCollector& fc) {
    if (def) def->collectFonts(fc);
}

void Instance::apply(Context& c) {
    // A placement that a command replaces is left to processing: its name, actions and definition
    // are not substituted.
    if (command) return;
    if (name) name = c.apply(*name);
    if (actions) actions->apply(c);
    // Within a processing pass a definition is substituted at its first placement only.
    if (def && c.claimForApply(def)) def->apply(c);
}

bool Instance::_isConstant() {
    if (command || hasVar(name)) return false;
    if (actions && !actions->isConstant()) return false;
    return def ? def->isConstant() : true;
}

void Instance::write(FlashOutput& fob) {
    int start = fob.getPos();
    // The header size must be chosen before the body is written: a name longer than 8 bytes or any
    // clip actions reserve the six-byte form, and anything else gets the two-byte form.
    bool longHeader = (name && name->size() > 8) || actions;
    // The header's place; its length is known at the end.
    fob.writeWord(0);
    if (longHeader) fob.writeDWord(0);
    // Absent fields are marked by -1 for ratio and clip and by emptiness for the rest; a new
    // placement with only a character and a matrix gives 0x02 | 0x04 = 0x06.
    int flags = (actions ? HAS_ACTIONS : 0) | (clip != -1 ? HAS_CLIP : 0) | (name ? HAS_NAME : 0) |
                (ratio != -1 ? HAS_RATIO : 0) | (cxform ? HAS_CXFORM : 0) | (matrix ? HAS_MATRIX : 0) |
                (def ? HAS_CHARACTER : 0) | (isMove ? IS_MOVE : 0);
    fob.writeByte(flags);
    fob.writeWord(depth);
    if (def) fob.writeDefID(def);
    if (matrix) matrix->write(static_cast<FlashBuffer&>(fob));
    if (cxform) withAlphaTerms(*cxform).write(static_cast<FlashBuffer&>(fob));
    if (ratio != -1) fob.writeWord(ratio);
    if (name) fob.writeStringZ(*name);
    if (clip != -1) fob.writeWord(clip);
    if (actions) actions->write(fob);
    if (longHeader) {
        // The length excludes the header itself: 6 bytes in the long form, 2 in the short form.
        fob.writeLongTagAt(TAG_PLACE_OBJECT2, fob.getPos() - start - 6, start);
    } else {
        fob.writeShortTagAt(TAG_PLACE_OBJECT2, fob.getPos() - start - 2, start);
    }
}

std::shared_ptr<Instance> Instance::parse(Parser& p) {
    auto inst = p.make<Instance>();
    // PlaceObject has no flags: the id, depth and matrix are always present, and a colour
    // transform is read only when bytes remain in the tag.
    inst->def = p.getDef(p.getUWord());
    inst->depth = p.getUWord();
    inst->matrix = Matrix::parse(p);
    if (p.bytesLeft() > 0) inst->cxform = CXForm::parse(p, false);
    return inst;
}

std::shared_ptr<Instance> Instance::parse2(Parser& p) {
    auto inst = p.make<Instance>();
    int flags = p.getUByte();
    inst->isMove = (flags & IS_MOVE) != 0;
    inst->depth = p.getUWord();
    if (flags & HAS_CHARACTER) inst->def = p.getDef(p.getUWord());
    if (flags & HAS_MATRIX) inst->matrix = Matrix::parse(p);
    // PlaceObject2 colour transforms carry alpha terms, unlike PlaceObject's.
    if (flags & HAS_CXFORM) inst->cxform = CXForm::parse(p, true);
    if (flags & HAS_RATIO) inst->ratio = p.getUWord();
    if (flags & HAS_NAME) inst->name = p.getString();
    if (flags & HAS_CLIP) inst->clip = p.getUWord();
    // The clip action format depends on the movie's version, so the file header is consulted.
    if (flags & HAS_ACTIONS) inst->actions = ClipActions::parse(p, p.getFile().getVersion());
    return inst;
}

}  // namespace flash
