#pragma once
// The outside font converter: a program that takes a TrueType file as its one argument and
// leaves a converted ".fft" file in its working folder. On this platform it is our own
// tools/ttf2fft, shipped in the system folder; tests install a scripted one.

#include <string>

namespace platform {

class FontConverter {
public:
    struct Outcome {
        bool started = false;    // the program ran at all
        bool succeeded = false;  // it ran and ended normally with exit code 0
        std::string message;     // why not, for the user, when it did not succeed
    };

    virtual ~FontConverter() = default;

    // Runs `program` with the single argument `font` in `folder` and waits until it ends, however
    // long that takes: the caller blocks, as the converted files are needed right after.
    virtual Outcome convert(const std::string& program, const std::string& font, const std::string& folder) = 0;

    // The converter's file name in the system folder.
    static std::string programName();
};

// Starts the program from an argument vector (never through a shell), with the caller's
// environment unchanged.
class ProcessFontConverter : public FontConverter {
public:
    Outcome convert(const std::string& program, const std::string& font, const std::string& folder) override;
};

// The process-wide converter: ProcessFontConverter unless a test installed its own.
FontConverter& fontConverter();
// Installs a converter (not owned); nullptr goes back to the real one.
void setFontConverter(FontConverter* replacement);

}  // namespace platform
