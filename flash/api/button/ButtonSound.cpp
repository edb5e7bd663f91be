/*
 * Reads a DefineButtonSound tag into the button it names and writes it back. Each of the four
 * transition slots holds either a sound definition with its SoundInfo or nothing. write reserves a
 * long tag header and writes the button id. Then, for each slot, it writes the sound id and info,
 * or a zero word.
 */
#include "flash/api/button/ButtonSound.h"

#include "flash/api/button/Button.h"
#include "flash/api/button/ButtonLookup.h"
#include "flash/parser/Parser.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

// Only a sound may stand here: any other definition could lead back to the button itself.
std::shared_ptr<FlashDef> soundNamed(Parser& p, int id) {
    auto def = p.getDefs().get(id);
    if (!def) throw QEException("undefinedCharacter", QEException::Parameters{"DefineButtonSound", std::to_string(id)});
    if (def->getTag() != TAG_DEFINE_SOUND) {
        throw QEException("wrongCharacter", QEException::Parameters{"DefineButtonSound", std::to_string(id), "sound"});
    }
    return def;
}

}  // namespace

void ButtonSound::parse(Parser& p) {
    auto tag = std::make_shared<ButtonSound>();
    std::shared_ptr<Button> button = buttonNamed(p, p.getUWord());
    for (int i = 0; i < kTransitions; ++i) {
        int id = p.getUWord();
        // An id of 0 has no SoundInfo after it, so the next word is already the next slot's id.
        if (id == 0) continue;
        auto sound = soundNamed(p, id);
        tag->setSound(i, std::move(sound), SoundInfo::parse(p));
    }
    button->setButtonSound(std::move(tag));
}

void ButtonSound::setSound(int i, std::shared_ptr<FlashDef> sound, SoundInfo info) {
    // at() raises std::out_of_range for a slot outside 0..3 rather than writing past the arrays.
    sounds.at(static_cast<size_t>(i)) = std::move(sound);
    soundInfos.at(static_cast<size_t>(i)) = std::move(info);
}

void ButtonSound::collectDeps(DepsCollector& dc) {
    for (const auto& s : sounds) dc.addDep(s);
}

void ButtonSound::write(FlashOutput& fob) {
    int start = fob.getPos();
    fob.setPos(start + 6);
    fob.writeDefID(*button);
    for (int i = 0; i < kTransitions; ++i) {
        const auto& sound = sounds[static_cast<size_t>(i)];
        // A slot missing either half is written as id 0, the same form parse reads as no sound.
        if (sound && soundInfos[static_cast<size_t>(i)]) {
            fob.writeDefID(sound);
            soundInfos[static_cast<size_t>(i)]->write(fob);
        } else {
            fob.writeWord(0);
        }
    }
    fob.writeLongTagAt(TAG_DEFINE_BUTTON_SOUND, fob.getPos() - start - 6, start);
}

}  // namespace flash
