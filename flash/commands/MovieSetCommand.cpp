/*
 * Applies the movie-setting command. Each parameter that is present, after template substitution,
 * changes the file's frame rate, frame width or frame height, or the background colour of the
 * timeline that holds the command.
 */
#include "flash/commands/MovieSetCommand.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Rect.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/log/Log.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/Int32.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

constexpr int kDefaultRate = 12;
constexpr int kMaxRate = 120;
constexpr int kDefaultWidth = 550;
constexpr int kDefaultHeight = 400;

bool isDefault(std::string_view text) { return equalsIgnoreAsciiCase(text, "default"); }

}  // namespace

int MovieSetCommand::rateWord(std::string_view text) {
    if (isDefault(text)) return kDefaultRate << 8;
    const double r = Util::toDouble(text, std::numeric_limits<double>::quiet_NaN());
    // NaN fails both comparisons, so a text that is not a number lands here too.
    if (!(r > 0 && r <= kMaxRate)) {
        Log::log("invalRateValue", std::string(text));
        return kDefaultRate << 8;
    }
    // The fraction is dropped before the shift: 29.97 gives 29 << 8 = 7424, and default gives 12
    // << 8 = 3072.
    return static_cast<int>(r) << 8;
}

int MovieSetCommand::pixels(std::string_view text, int def) {
    if (isDefault(text)) return def;
    // A text that parseInt rejects falls back to the same value as the word default.
    return Util::parseInt(text).value_or(def);
}

void MovieSetCommand::doCommand(FlashFile& file, Context& context, Script& parent, int) {
    if (auto rate = getParameter(context, "rate")) file.setFrameRate(rateWord(*rate));
    if (auto width = getParameter(context, "width")) {
        // Width and height each reread the frame size, so setting one keeps the rest of the
        // rectangle as it was.
        Rect r = file.getFrameSize();
        r.setXMax(toTwips(pixels(*width, kDefaultWidth)));
        file.setFrameSize(r);
    }
    if (auto height = getParameter(context, "height")) {
        Rect r = file.getFrameSize();
        r.setYMax(toTwips(pixels(*height, kDefaultHeight)));
        file.setFrameSize(r);
    }
    if (auto color = getParameter(context, "color")) {
        // The colour text goes through Util::toColor with white as its default.
        const AlphaColor c = isDefault(*color) ? AlphaColor::white : *Util::toColor(*color, AlphaColor::white);
        parent.setBackgroundColor(std::make_shared<SetBackgroundColor>(c));
    }
}

}  // namespace flash
