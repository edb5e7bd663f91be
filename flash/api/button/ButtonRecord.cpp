/*
 * Reads and writes one button record in this order: state byte, character id, layer, matrix and,
 * for DefineButton2, colour transform.
 */
#include "flash/api/button/ButtonRecord.h"

#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

std::shared_ptr<ButtonRecord> ButtonRecord::parse(Parser& p, int states, bool withCXForm) {
    auto record = std::make_shared<ButtonRecord>();
    record->states = states;
    int id = p.getUWord();
    record->layer = p.getUWord();
    record->matrix = Matrix::parse(p);
    if (withCXForm) record->cxform = CXForm::parse(p, true);
    // The lookup comes after every field is read, so a record that answers null still leaves the
    // parser at the next record.
    record->def = p.getDef(id);
    return record->def ? record : nullptr;
}

void ButtonRecord::write(FlashOutput& out) {
    out.writeByte(states);
    out.writeDefID(def);
    out.writeWord(layer);
    matrix.write(static_cast<FlashBuffer&>(out));
    if (cxform) cxform->write(static_cast<FlashBuffer&>(out));
}

}  // namespace flash
