/*
 * Reads a DefineButtonCxform tag into the button it names. It writes the tag back by reserving a
 * two-byte short tag header first, then filling it once the colour transform's length is known.
 */
#include "flash/api/button/ButtonCXForm.h"

#include "flash/api/button/Button.h"
#include "flash/api/button/ButtonLookup.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void ButtonCXForm::parse(Parser& p) {
    auto tag = std::make_shared<ButtonCXForm>();
    std::shared_ptr<Button> button = buttonNamed(p, p.getUWord());
    tag->cxform = CXForm::parse(p, false);
    button->setButtonCXForm(std::move(tag));
}

void ButtonCXForm::write(FlashOutput& fob) {
    int start = fob.getPos();
    fob.setPos(start + 2);
    fob.writeDefID(*button);
    cxform.write(static_cast<FlashBuffer&>(fob));
    fob.writeShortTagAt(TAG_DEFINE_BUTTON_CXFORM, fob.getPos() - start - 2, start);
}

}  // namespace flash
