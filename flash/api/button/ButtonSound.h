#pragma once

#include <array>
#include <memory>
#include <optional>

#include "flash/api/FlashDef.h"
#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"
#include "flash/api/sound/SoundInfo.h"

namespace flash {

class Button;
class Parser;

// DefineButtonSound: the sounds a button plays on four transitions (over-up to idle, idle to
// over-up, over-up to over-down, over-down to over-up). It belongs to its button, which writes
// it right after itself; the sounds are written before the button.
class ButtonSound : public FlashObject {
public:
    static constexpr int kTransitions = 4;

    // Tag 17: the button id must name a button read before, each sound id (0 for none) a sound;
    // the tag attaches itself to the button and is not a frame object.
    static void parse(Parser& p);

    void setSound(int i, std::shared_ptr<FlashDef> sound, SoundInfo info);
    // Not owning: the button owns this tag and names itself before writing it.
    void setButton(const Button* b) { button = b; }

    int getTag() const override { return TAG_DEFINE_BUTTON_SOUND; }
    bool _isConstant() override { return true; }
    void collectDeps(DepsCollector& dc) override;
    void write(FlashOutput& fob) override;

private:
    const Button* button = nullptr;
    std::array<std::shared_ptr<FlashDef>, kTransitions> sounds;
    std::array<std::optional<SoundInfo>, kTransitions> soundInfos;
};

}  // namespace flash
