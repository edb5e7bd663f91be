#pragma once

#include <string>

namespace flash {
class FlashFile;
class Script;
}  // namespace flash

class kvgenerate;

// The structure dump: a text file in the data folder that lists every object of every frame of
// the main timeline, and the contents of every clip, with the texts, fonts and heights of texts
// and text fields, so an effect designer can see the names and paths descriptors may address.
class kvstructuredump {
public:
    // Writes data folder + applet name + "_struct.txt" once per generator; later calls do
    // nothing. A failure while building the text is written into it; a failed write is not
    // reported.
    static void createStructureDebugFile(kvgenerate& generator, const flash::FlashFile& movie,
                                         const std::string& datafolder, const std::string& appletname);
    // The dump's text (without the write).
    static std::string structureText(const flash::FlashFile& movie, const std::string& appletname);
    // The lines of one clip's frames, `depth` blanks before each, nested clips at depth + 1.
    static std::string createStructureDebugFileHelper(std::string text, const flash::Script& clip, int depth);
};
