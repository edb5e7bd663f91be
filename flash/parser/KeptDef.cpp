#include "flash/parser/KeptDef.h"

#include "flash/api/text/FontsCollector.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

int firstWord(std::span<const uint8_t> body) { return body.size() < 2 ? 0 : body[0] | (body[1] << 8); }

}  // namespace

// A definition's first word is its id: a body too short to hold one could not carry the new id
// the writer gives it, and what names it would name nothing once written.
KeptDef::KeptDef(Parser& p, KeptBody::IdFinder finder) : body(p, finder) {
    if (body.getBody().size() < 2) throwReadPastEnd(p.getTagDataPos(), 2, p.getTagEndPos());
    id = firstWord(body.getBody());
    p.setHeight(this, body.height(p));
}

// Once per definition: kept buttons may show the one below twice at every level of nesting.
void KeptDef::collectFonts(FontsCollector& fc) {
    if (fc.firstVisit(this)) body.collectFonts(fc);
}

void KeptDef::collectDeps(DepsCollector& dc) {
    body.collectDeps(dc);
    for (const KeptBody& a : attached) a.collectDeps(dc);
}

void KeptDef::write(FlashOutput& fob) {
    int own = fob.getObjID(*this);
    body.write(fob, own);
    for (const KeptBody& a : attached) a.write(fob, own);
}

}  // namespace flash
