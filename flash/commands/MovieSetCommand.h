#pragma once

#include "flash/commands/GenericCommand.h"

namespace flash {

// Sets the movie's frame rate and frame size and the background colour of the timeline that
// holds the command, from the parameters "rate", "width", "height" and "color" (each may hold
// template variables; an absent one leaves its setting as it was, "default" in any case gives
// 12 frames per second, 550 x 400 pixels and white).
class MovieSetCommand : public GenericCommand {
public:
    // The name templates use for it (the authoring tool's prefix is mapped onto this one).
    static constexpr const char* kClassName = "com.qe.flash.commands.MovieSetCommand";

    void doCommand(FlashFile& file, Context& context, Script& parent, int frameIndex) override;

    // Frames per second as the rate word of the header (8.8, the fraction dropped): 12 for
    // "default" in any case; a rate that is not a number or not in (0, 120] logs
    // "invalRateValue" and gives 12 as well.
    static int rateWord(std::string_view text);
    // Pixels for "default" in any case or a text that is not a decimal integer.
    static int pixels(std::string_view text, int def);
};

}  // namespace flash
