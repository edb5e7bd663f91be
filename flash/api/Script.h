#pragma once

#include <memory>
#include <optional>

#include "flash/api/FlashDef.h"
#include "flash/api/Timeline.h"
#include "flash/api/TagCode.h"
#include "flash/util/QEVector.h"

namespace flash {

class FlashFile;
class GenericCommand;
class Parser;
struct KeptFrames;
class SetBackgroundColor;

// The main movie or a sprite (DefineSprite).
class Script : public FlashDef {
public:
    Script(int id, int frameCount);
    explicit Script(int frameCount) : Script(0, frameCount) {}

    std::shared_ptr<Frame> newFrame() {
        open();
        return timeline.newFrame();
    }
    int getFrameCount() const;
    const std::shared_ptr<Frame>& getFrameAt(int i) const {
        open();
        return timeline.getFrameAt(i);
    }
    Timeline& getTimeline() {
        open();
        return timeline;
    }

    const std::shared_ptr<SetBackgroundColor>& getBackgroundColor() const { return bkgColor; }
    void setBackgroundColor(std::shared_ptr<SetBackgroundColor> c) { bkgColor = std::move(c); }

    // Template commands of the whole script; none until the first is added.
    const std::optional<QEVector<std::shared_ptr<GenericCommand>>>& getGlobalCommands() const { return gl_commands; }
    void addGlobalCommand(std::shared_ptr<GenericCommand> cmd);

    // Objects read after the last ShowFrame (a sprite writes them before its first frame).
    QEVector<std::shared_ptr<FlashObject>>& getZeroFrame() {
        open();
        return zero_frame;
    }

    bool getIsProcessed() const { return isProcessed; }
    void setIsProcessed(bool p) { isProcessed = p; }

    // Not cached: frames change while a template is processed.
    bool isConstant() override {
        open();
        return timeline.isConstant();
    }
    int getTag() const override { return TAG_DEFINE_SPRITE; }
    void collectDeps(DepsCollector& dc) override;
    void collectFonts(FontsCollector& fc) override;
    void apply(Context& c) override;

    // DefineSprite; frames use plain write because collectDeps put their definitions out first.
    void write(FlashOutput& fob) override;
    using FlashObject::generate;
    // The body of the main movie: frame count, frames with their definitions, End.
    void generate(FlashOutput& fob);

    // Reads a timeline (the main one, or a sprite's after its DefineSprite header).
    static std::shared_ptr<Script> parse(Parser& p, bool isMain);

    // Template processing under `c`: global commands, then each frame's commands, the sprites
    // placed here, and last the substitution of this timeline's texts.
    void process(FlashFile& file, Context& c);

    // Whether the frames are still held as the bytes read (see KeptFrames): nothing has asked
    // for them yet.
    bool isKept() const;

    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

private:
    friend struct TimelineReader;

    // Reads tags up to End into this script (see Script::parse); returns the nesting height of
    // what its placements place.
    int readFrames(Parser& p, bool isMain);
    // Reads tags up to End as frames held as bytes (see KeptFrames), with their height. False
    // when they cannot be held: the parser is then back where it was, nothing logged or kept.
    bool readKept(Parser& p, int& height);
    // Frames held as bytes are read into objects the first time anything asks for them.
    void open() const {
        if (kept) openKept();
    }
    void openKept() const;
    void writeKept(FlashOutput& fob);

    Timeline timeline;
    std::optional<QEVector<std::shared_ptr<GenericCommand>>> gl_commands;
    QEVector<std::shared_ptr<FlashObject>> zero_frame;
    std::shared_ptr<SetBackgroundColor> bkgColor;
    bool isProcessed = false;
    std::shared_ptr<KeptFrames> kept;
};

}  // namespace flash
