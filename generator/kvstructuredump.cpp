/*
 * Builds a plain-text listing of a movie's structure. structureText walks every frame of the main
 * script and writes a frame header before each element, then hands the element to appendElement.
 * appendElement writes one line for each element kind it knows, and for a placed clip it recurses
 * through appendClip with deeper indentation. The size cap is checked after every element at every
 * depth. Any exception ends the listing with an error line instead of leaving the function, and
 * createStructureDebugFile writes the result at most once per generator.
 */
#include "generator/kvstructuredump.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/TagCode.h"
#include "flash/api/shape/Shape.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextField.h"
#include "flash/util/QEException.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"

namespace {

// Every line of the dump ends in CR LF.
constexpr const char* kCrLf = "\r\n";
// Clips that each place the one below twice would make a dump exponential in their nesting: the
// whole dump is built in one text and stops at this size.
constexpr std::size_t kMaxDumpSize = 16 * 1024 * 1024;

// The length_error this throws is caught in structureText, so an oversized dump ends in an error
// line, passing the cap by at most one element's line.
void checkSize(const std::string& text) {
    if (text.size() > kMaxDumpSize)
        throw std::length_error("the structure is longer than " + std::to_string(kMaxDumpSize) + " characters");
}

void appendClip(std::string& text, const flash::Script& clip, int depth);

std::string quoted(const std::optional<std::string>& value) { return "\"" + value.value_or("null") + "\""; }

std::string fontName(const std::shared_ptr<flash::Font>& font) {
    return font ? quoted(font->fontName) : quoted(std::nullopt);
}

bool isBitmap(int tag) {
    return tag == flash::TAG_DEFINE_BITS || tag == flash::TAG_DEFINE_BITS_LOSSLESS ||
           tag == flash::TAG_DEFINE_BITS_JPEG2 || tag == flash::TAG_DEFINE_BITS_JPEG3 ||
           tag == flash::TAG_DEFINE_BITS_LOSSLESS2;
}

// Appends the line of one frame element (and the lines of a placed clip after it); nothing for
// elements the dump does not describe. depth 0 is the main timeline.
void appendElement(std::string& text, const std::shared_ptr<flash::FlashObject>& element, int frame, int position,
                   int depth) {
    std::shared_ptr<flash::FlashDef> def;
    // Indentation by depth: the main timeline gets one blank, and a clip placed there lists its
    // contents at depth 2 (two blanks), that clip's own clips at depth 3, and so on.
    std::string p = depth == 0 ? " Instance" : std::string(static_cast<size_t>(depth), ' ') + "Instance";
    bool placed = false;
    // Only an Instance counts as placed; a bare definition in a frame is described, but clips and
    // buttons are reported only when placed.
    if (auto instance = std::dynamic_pointer_cast<flash::Instance>(element)) {
        def = instance->def;
        placed = true;
        p += instance->name ? " " + quoted(instance->name) + " of " : " of ";
    } else {
        def = std::dynamic_pointer_cast<flash::FlashDef>(element);
        p += " of ";
    }
    if (!def) return;

    if (auto shown = std::dynamic_pointer_cast<flash::Text>(def)) {
        const auto& items = shown->getTextItems();
        // Only the first text item is described; a text with no items throws, which ends the whole
        // dump with an error line.
        if (items.size() == 0 || !items.elementAt(0)) throw std::out_of_range("a text without items");
        const auto& first = items.elementAt(0);
        text += p + "Text" + " value=" + quoted(first->text) + " font=" + fontName(first->font) +
                " height=" + quoted(std::to_string(first->height)) + kCrLf;
        return;
    }
    if (auto field = std::dynamic_pointer_cast<flash::TextField>(def)) {
        text += p + "TextField" + " value=" + quoted(field->getInitText()) + " varname=" + quoted(field->getVarName()) +
                " font=" + fontName(field->getFont()) + " height=" + quoted(std::to_string(field->getHeight())) + kCrLf;
        return;
    }
    if (auto font = std::dynamic_pointer_cast<flash::FontDef>(def)) {
        text += p + "FontDefinition" + " name=" + fontName(font->getFont()) + kCrLf;
        return;
    }
    if (auto clip = std::dynamic_pointer_cast<flash::Script>(def)) {
        // A clip definition met without an instance gives no line and its frames are not walked.
        if (!placed) return;
        text += p + "MovieClip" + " numberofframes=" + std::to_string(clip->getFrameCount()) +
                " inframe=" + std::to_string(frame) + " frameposition=" + std::to_string(position) + kCrLf;
        appendClip(text, *clip, depth == 0 ? 2 : depth + 1);
        return;
    }
    // Shape is tested by type before any tag test; an element matching no case below adds nothing.
    const int tag = def->getTag();
    if (std::dynamic_pointer_cast<flash::Shape>(def))
        text += p + "Shape" + kCrLf;
    else if (isBitmap(tag))
        text += p + "Bitmap" + kCrLf;
    else if (tag == flash::TAG_DEFINE_SOUND)
        text += p + "Sound" + kCrLf;
    else if (placed && (tag == flash::TAG_DEFINE_BUTTON || tag == flash::TAG_DEFINE_BUTTON2))
        text += p + "Button" + kCrLf;
}

void appendClip(std::string& text, const flash::Script& clip, int depth) {
    for (int f = 0; f < clip.getFrameCount(); ++f) {
        const auto& frame = clip.getFrameAt(f);
        if (!frame) continue;
        for (int j = 0; j < frame->size(); ++j) {
            appendElement(text, frame->getFlashObjectAt(j), f, j, depth);
            checkSize(text);
        }
    }
}

}  // namespace

// Unlike structureText, this catches nothing: a size overrun or an item-less text reaches the
// caller.
std::string kvstructuredump::createStructureDebugFileHelper(std::string text, const flash::Script& clip, int depth) {
    appendClip(text, clip, depth);
    return text;
}

std::string kvstructuredump::structureText(const flash::FlashFile& movie, const std::string& appletname) {
    std::string text = "**** FLASH FILE STRUCTURE FOR " + appletname + "****" + kCrLf;
    try {
        const std::shared_ptr<flash::Script>& main = movie.getMainScript();
        // Without a main script the dump holds only its header and end lines.
        for (int f = 0; main && f < main->getFrameCount(); ++f) {
            const auto& frame = main->getFrameAt(f);
            if (!frame) continue;
            for (int j = 0; j < frame->size(); ++j) {
                // The header is repeated before every element, so a frame with three elements gets
                // three headers, even for elements that add no line.
                text += "Main Scene : Frame " + std::to_string(f) + kCrLf;
                appendElement(text, frame->getFlashObjectAt(j), f, j, 0);
                checkSize(text);
            }
        }
    } catch (const flash::QEException& e) {
        // The lines built before the failure stay, and the end marker is still appended after the
        // error line.
        text += "ERROR CREATING STRUCTURE : " + e.getMessage() + kCrLf;
    } catch (const std::exception& e) {
        text += "ERROR CREATING STRUCTURE : " + std::string(e.what()) + kCrLf;
    }
    return text + "**** FLASH FILE STRUCTURE END ****";
}

void kvstructuredump::createStructureDebugFile(kvgenerate& generator, const flash::FlashFile& movie,
                                               const std::string& datafolder, const std::string& appletname) {
    // The flag is set before saving, so a failed write is not retried by a later call.
    if (generator.structuredebugfilealreadygenerated) return;
    generator.structuredebugfilealreadygenerated = true;
    kvutil::saveFile(datafolder + appletname + "_struct.txt", structureText(movie, appletname));
}
