/*
 * Reads, transforms and writes DefineButton and DefineButton2 tags. Parsing fills the records and
 * action conditions, then sets the reader's nesting height. apply and the collectors walk the
 * records' characters and the programs. write reserves a six-byte long tag header, writes the
 * body, fills the header with the real length, then appends the colour transform and sound tags
 * the button owns. Button2 adds a track byte and a chain of offsets linking its action records.
 */
#include "flash/api/button/Button.h"

#include <algorithm>
#include <ostream>

#include "flash/api/button/ButtonCXForm.h"
#include "flash/api/button/ButtonSound.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace flash {

std::shared_ptr<Button> Button::parse(Parser& p) {
    auto button = std::make_shared<Button>();
    button->id = p.getUWord();
    button->parseButtonRecords(p, false);
    // The actions take the rest of the tag.
    button->addActionCondition(std::make_shared<ActionCondition>(0, std::make_shared<Program>(p.takeRest())));
    button->setHeight(p);
    return button;
}

bool Button::parseButtonRecords(Parser& p, bool withCXForm) {
    // A state byte of 0 ends the list; any other value starts a record whose remaining fields
    // ButtonRecord::parse reads, so the loop also consumes the terminator.
    for (int states = p.getUByte(); states != 0; states = p.getUByte()) {
        if (withCXForm && (states & ButtonRecord::HAS_FILTERS_OR_BLEND)) return false;
        // A null record has already had all its bytes read, so leaving it out keeps the parser on
        // the next record.
        if (auto record = ButtonRecord::parse(p, states, withCXForm)) addButtonRecord(std::move(record));
    }
    return true;
}

void Button::setHeight(Parser& p) const {
    int h = 0;
    for (const auto& r : buttonRecords) h = std::max(h, p.heightOf(r->getDef().get()));
    p.setHeight(this, h + 1);
}

bool Button::_isConstant() {
    for (const auto& r : buttonRecords) {
        if (r->getDef() && !r->getDef()->isConstant()) return false;
    }
    for (const auto& c : conditions) {
        if (!c->getProgram()->isConstant()) return false;
    }
    return true;
}

void Button::apply(Context& ctx) {
    // A character shown in several states or by several buttons is substituted once per pass.
    for (const auto& r : buttonRecords) {
        if (r->getDef() && ctx.claimForApply(r->getDef())) r->getDef()->apply(ctx);
    }
    for (const auto& c : conditions) c->getProgram()->apply(ctx);
}

// Once per button: buttons may show the one below twice at every level of nesting.
void Button::collectFonts(FontsCollector& fc) {
    if (!fc.firstVisit(this)) return;
    for (const auto& r : buttonRecords) {
        if (r->getDef()) r->getDef()->collectFonts(fc);
    }
}

void Button::collectDeps(DepsCollector& dc) {
    for (const auto& r : buttonRecords) dc.addDep(r->getDef());
    if (buttonSound) buttonSound->collectDeps(dc);
}

void Button::writeButtonRecords(FlashOutput& fob) {
    for (const auto& r : buttonRecords) r->write(fob);
    fob.writeByte(0);
}

void Button::writeExternals(FlashOutput& fob) {
    if (buttonCXForm) {
        buttonCXForm->setButton(this);
        buttonCXForm->write(fob);
    }
    if (buttonSound) {
        buttonSound->setButton(this);
        buttonSound->write(fob);
    }
}

void Button::write(FlashOutput& fob) {
    int start = fob.getPos();
    // Six bytes are left for the long tag header, whose length is only known once the body is
    // written.
    fob.setPos(start + 6);
    fob.writeDefID(*this);
    writeButtonRecords(fob);
    if (conditions.size() > 0) {
        // Only the first condition's program is written, because DefineButton holds a single
        // action list with no condition word.
        conditions.elementAt(0)->getProgram()->write(static_cast<FlashBuffer&>(fob));
    } else {
        fob.writeByte(0);  // End: a button without actions still ends its list
    }
    // The length counts from after the reserved header: a start of 100 and an end position of 140
    // give 34.
    fob.writeLongTagAt(TAG_DEFINE_BUTTON, fob.getPos() - start - 6, start);
    writeExternals(fob);
}

void Button::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "Button id=" << id << " records=" << buttonRecords.size() << " conditions=" << conditions.size()
        << "\n";
}

std::shared_ptr<Button2> Button2::parse2(Parser& p) {
    auto button = std::make_shared<Button2>();
    button->id = p.getUWord();
    button->track = p.getUByte();
    // The offset counts from this field's own position, not from the tag start.
    const int offsetField = p.getPos();
    const int offset = p.getUWord();
    if (!button->parseButtonRecords(p, true)) return nullptr;
    if (offset != 0) {
        // Each record's size leads to the next (0 for the last, whose actions take the rest of
        // the tag), so the walk only moves forward.
        p.setPos(offsetField + offset);
        for (;;) {
            const int size = p.getUWord();
            const int condition = p.getUWord();
            // The size covers its own word and the condition word, so a nonzero size below 4
            // cannot hold them; for example, size 10 leaves 6 action bytes.
            if (size != 0 && size < 4) throwBadValue("button condition size", size);
            const int length = size == 0 ? p.bytesLeft() : size - 4;
            const int start = p.getPos();
            p.skipData(length);
            button->addActionCondition(std::make_shared<ActionCondition>(
                condition, std::make_shared<Program>(p.getBuf(), start, start + length)));
            if (size == 0) break;
        }
    }
    button->setHeight(p);
    return button;
}

void Button2::write(FlashOutput& fob) {
    int start = fob.getPos();
    fob.setPos(start + 6);
    fob.writeDefID(*this);
    fob.writeByte(track);
    int sizeField = fob.getPos();
    fob.writeWord(0);  // the action offset, filled when there is a condition
    writeButtonRecords(fob);
    for (const auto& c : conditions) {
        // The first pass stores the distance to the first action record in the action offset
        // field. Later passes store the previous record's size, measured from its size word, so
        // each field leads to the next record.
        int distance = fob.getPos() - sizeField;
        if (distance > 0xFFFF) throwBadValue("button action offset", distance);
        fob.writeWordAt(distance, sizeField);
        sizeField = fob.getPos();
        fob.writeWord(0);  // this record's size; the last one stays 0
        c->write(fob);
    }
    // Without conditions the action offset stays 0, which parse2 reads back as a button with no
    // action records.
    fob.writeLongTagAt(TAG_DEFINE_BUTTON2, fob.getPos() - start - 6, start);
    writeExternals(fob);
}

}  // namespace flash
