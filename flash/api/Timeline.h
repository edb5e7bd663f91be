/*
 * Declares the frame list of a script: a QEVector of shared Frame pointers with operations for
 * writing, generating, collecting dependencies and fonts, substitution and template processing.
 */
#pragma once

#include <memory>

#include "flash/api/Frame.h"
#include "flash/util/QEVector.h"

namespace flash {

class FlashFile;
class Script;

// The frames of a script, in order.
class Timeline : public QEVector<std::shared_ptr<Frame>> {
public:
    // The capacity goes to QEVector; Script passes frameCount + 1, or 1 when the count is
    // negative.
    explicit Timeline(int capacity) : QEVector(capacity) {}

    std::shared_ptr<Frame> newFrame();
    const std::shared_ptr<Frame>& getFrameAt(int i) const { return elementAt(i); }

    void write(FlashOutput& fob) override;
    void generate(FlashOutput& fob, DepsCollector& dc);
    void collectDeps(DepsCollector& dc);
    void collectFonts(FontsCollector& fc);
    void apply(Context& c);
    bool isConstant();

    // Template processing, frame by frame.
    void doCommand(FlashFile& file, Context& context, Script& parent);
    // This runs after doCommand and only handles sprites placed by instances whose command is
    // unset.
    void process(FlashFile& file, Context& context);
};

}  // namespace flash
