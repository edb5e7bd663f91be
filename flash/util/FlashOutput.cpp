#include "flash/util/FlashOutput.h"

#include "flash/api/FlashDef.h"
#include "flash/api/text/FontDef.h"
#include "flash/util/QEException.h"

namespace flash {

FlashOutput::FlashOutput(int capacity) : FlashBuffer(capacity) {}

FlashOutput::FlashOutput(FlashOutput& mainOutput, int capacity)
    : FlashBuffer(capacity), main(&mainOutput), version(mainOutput.version) {}

template <class T>
int FlashOutput::idFor(const T& object) {
    if (main != nullptr) return main->idFor(object);
    std::lock_guard<std::mutex> guard(lock);
    auto [it, added] = hashTable.tryEmplace(&object, currentID);
    if (added) {
        ++currentID;
        if (auto owner = object.weak_from_this().lock()) named.push_back(std::move(owner));
    }
    return *it;
}

// A font definition is named by its Font, like every text record that draws with the font.
int FlashOutput::getObjID(const FlashDef& def) {
    if (const auto* fd = FontDef::of(&def)) return idFor(*fd->getFont());
    return idFor(def);
}

int FlashOutput::getObjID(const Font& font) { return idFor(font); }

int FlashOutput::getObjID(const std::shared_ptr<FlashDef>& def) {
    if (!def) throw QEException("missingDefinition");
    return getObjID(*def);
}

// Character ids are 16-bit in every tag: a larger one would silently name another character.
void FlashOutput::writeDefID(const FlashDef& def) {
    if (idLog) {
        idLog->emplace_back(getPos(), &def);
        writeWord(0);
        return;
    }
    int id = getObjID(def);
    if (id > 0xFFFF) throwBadValue("character id", id);
    writeWord(id);
}

void FlashOutput::writeDefID(const Font& font) {
    int id = getObjID(font);
    if (id > 0xFFFF) throwBadValue("character id", id);
    writeWord(id);
}

void FlashOutput::writeDefID(const std::shared_ptr<FlashDef>& def) {
    if (!def) throw QEException("missingDefinition");
    writeDefID(*def);
}

}  // namespace flash
