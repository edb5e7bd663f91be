#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/CXForm.h"
#include "flash/api/FlashObject.h"
#include "flash/api/Matrix.h"
#include "flash/api/TagCode.h"

namespace flash {

class ClipActions;
class FlashDef;
class GenericCommand;
class Parser;
class Script;

// One placement (PlaceObject / PlaceObject2); always written as PlaceObject2.
class Instance : public FlashObject {
public:
    // User-provided, so a new placement is not zero-filled before its members are set.
    Instance() {}

    bool isScript() const;
    // The placed sprite; null when nothing or something else is placed (ask isScript first).
    std::shared_ptr<Script> getScript() const;
    void setCommand(std::shared_ptr<GenericCommand> cmd) { command = std::move(cmd); }

    int getTag() const override { return TAG_PLACE_OBJECT2; }
    void collectDeps(DepsCollector& dc) override;
    void collectFonts(FontsCollector& fc) override;
    void apply(Context& c) override;
    bool _isConstant() override;
    void write(FlashOutput& fob) override;

    // PlaceObject (tag 4) and PlaceObject2 (tag 26), the tag header already read.
    static std::shared_ptr<Instance> parse(Parser& p);
    static std::shared_ptr<Instance> parse2(Parser& p);

    // Small fields first: they fill the base class's padding.
    bool isMove = false;  // modifies the object already at this depth
    int depth = -1;
    std::optional<Matrix> matrix;
    std::optional<CXForm> cxform;
    int ratio = -1;  // -1: none
    int clip = -1;   // clip depth, -1: none
    std::optional<std::string> name;
    std::shared_ptr<FlashDef> def;
    std::shared_ptr<ClipActions> actions;
    // A template command that replaces this placement at processing.
    std::shared_ptr<GenericCommand> command;
};

}  // namespace flash
