#pragma once

#include <memory>

#include "flash/api/CXForm.h"
#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"

namespace flash {

class Button;
class Parser;

// DefineButtonCxform: the colour transform of a button's characters. It belongs to its button,
// which writes it right after itself.
class ButtonCXForm : public FlashObject {
public:
    // Tag 23: the button id must name a button read before; the tag attaches itself to it and
    // is not a frame object.
    static void parse(Parser& p);

    // Not owning: the button owns this tag and names itself before writing it.
    void setButton(const Button* b) { button = b; }

    int getTag() const override { return TAG_DEFINE_BUTTON_CXFORM; }
    bool _isConstant() override { return true; }
    void write(FlashOutput& fob) override;

private:
    const Button* button = nullptr;
    CXForm cxform;
};

}  // namespace flash
