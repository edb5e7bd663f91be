#pragma once

#include <memory>
#include <string>

#include "flash/api/button/Button.h"
#include "flash/parser/Parser.h"
#include "flash/parser/Tag.h"
#include "flash/util/QEException.h"

namespace flash {

// The button that a completing tag (colour transform, sounds) names by its first word: the
// reader must know it, and it must be a button.
inline std::shared_ptr<Button> buttonNamed(Parser& p, int id) {
    auto def = p.getDefs().get(id);
    std::string tag(Tag::tagName(p.getTagCode()));
    if (!def) throw QEException("undefinedCharacter", QEException::Parameters{tag, std::to_string(id)});
    auto button = std::dynamic_pointer_cast<Button>(def);
    if (!button) throw QEException("wrongCharacter", QEException::Parameters{tag, std::to_string(id), "button"});
    return button;
}

}  // namespace flash
