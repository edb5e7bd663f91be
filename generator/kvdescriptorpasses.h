#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator/kvdescriptor.h"
#include "generator/kvgenerate.h"

namespace flash {
class Bitmap;
class FlashDef;
class FlashFile;
class Font;
class Frame;
class Script;
class Text;
}  // namespace flash

// The three passes of the object creation over the generated store, in its table order:
// pass 1 fills the tables (fonts, sizes, alignments, qualities, integers, strings), pass 2
// builds the movie content, pass 3 works on the fonts the texts use (alphabet widths, cutting).
// A failure ends the object creation: the passes throw kvgenerateerror and the movie road logs
// it, keeping what was built so far.
class kvdescriptorpasses {
public:
    kvdescriptorpasses(kvgenerate& generator, kvgenerate::objectcreation& creation);

    void run();
    // One descriptor, applied when its type belongs to the pass.
    void apply(int pass, const kvdescriptor& d);
    // The pass (1, 2 or 3) that applies a descriptor type; 0 for types no pass handles.
    static int passOf(int type);

    // The three fonts of the system font movie, in order; a movie with fewer leaves the rest
    // absent, a fourth element or one that is no instance fails.
    static void loadSystemFonts(kvgenerate& generator, kvgenerate::objectcreation& creation);
    // The same from a font movie already read.
    static std::vector<std::shared_ptr<flash::Font>> takeSystemFonts(kvgenerate& generator,
                                                                     const flash::FlashFile& fontmovie);

    // Marks every glyph whose character the text lacks as not needed and keeps only the kerning
    // pairs of characters both in the text. No text: nothing counts as used. Changes the font in
    // place (texts already made with it are written with the cut font) and returns it.
    static std::shared_ptr<flash::Font> cutFontSize(std::shared_ptr<flash::Font> font,
                                                    const std::optional<std::string>& text);
    // The text without its characters of code 0x12 and below.
    static std::string fixString(std::string_view text);
    // Every "||" becomes "| |", so splitting at "|" keeps a blank line between two bars.
    static std::string separateDoublePipes(std::string_view text);

    // The changers of existing texts (letters and key fields from field 3 of the descriptor on):
    // static texts and text fields of one frame, the n-th (from 0) or every one for n = -1.
    void applyTextObjectChanger(flash::Frame* frame, int n, const kvdescriptor& d);
    void applyTextFieldObjectChanger(flash::Frame* frame, int n, const kvdescriptor& d);

    kvdescriptortables tables;

private:
    struct descriptortype;
    // The row of the type; null for numbers beyond the table.
    static const descriptortype* typeOf(int type);

    // While one lives, texts are laid out by the bounds rule of the M flag; afterwards the rule
    // is off again whatever happens (the layout reads it from a library property).
    class boundsrule {
    public:
        explicit boundsrule(bool mm);
        ~boundsrule();
        boundsrule(const boundsrule&) = delete;
        boundsrule& operator=(const boundsrule&) = delete;
    };
    // Whether the flags hold the letter (given in upper case), in either case when anyCase.
    static bool hasFlag(const std::optional<std::string>& flags, char upper, bool anyCase);
    // A box width no text reaches.
    static constexpr std::int32_t kUnboundedWidth = 0xFFFFFF;

    // Pass 1.
    void font(const kvdescriptor& d);
    // The font of each font file loaded so far, by its path: parameters naming one file share
    // one font, so the movie writes it once.
    std::vector<std::pair<std::string, std::shared_ptr<flash::Font>>> fontfiles;
    void integerEntry(const kvdescriptor& d, kvtexttable<int>& table, std::string_view logText);
    void compression(const kvdescriptor& d);
    void stringVariable(const kvdescriptor& d);
    // Pass 3.
    void alphabetWidths(const kvdescriptor& d);
    void cutFonts();
    // Pass 2, text objects.
    struct textstyle;
    void oneText(const kvdescriptor& d);
    void textBook(const kvdescriptor& d);
    void lineClips(const kvdescriptor& d);
    void treeTexts(const kvdescriptor& d, bool withFlags);
    void outlineTexts(const kvdescriptor& d, const kveffectdata::treeparameters& entries, const textstyle& style);
    void textAtPath(const kvdescriptor& d);
    // Pass 2, text fields, changers and the structure dump.
    void textField(const kvdescriptor& d);
    void textChanger(const kvdescriptor& d);
    void textFieldChanger(const kvdescriptor& d);
    void framesChanger(const kvdescriptor& d);
    void structureDump();
    textstyle styleFor(const kvdescriptor& d, int fontField, int sizeField);
    std::int32_t movieWidth() const;
    // Gives the text the movie-wide box (unbounded with M) of that height, lays it out and logs
    // the width it takes.
    std::int32_t layOut(flash::Text& text, bool mm, std::int32_t height);
    // The lines of a "|"-separated value after the double-bar rule; the whole text is measured.
    std::vector<std::string> measuredLines(std::string_view value);
    void textArray(const kvdescriptor& d, const std::vector<std::string>& lines);
    // One text of the lines (each followed by the ending) placed in the clip.
    void linesText(flash::Script& clip, const kvdescriptor& d, const textstyle& style,
                   const std::vector<std::string>& lines, std::string_view ending, int alignField, bool mm);
    // Pass 2, images and sounds.
    void oneImage(const kvdescriptor& d);
    void images(const kvdescriptor& d);
    void sound(const kvdescriptor& d);
    // Exports the definition under the name from the main timeline's first frame, in the export
    // tag there when it has one.
    void exportFromFirstFrame(const std::shared_ptr<flash::FlashDef>& def, const std::string& name);
    std::shared_ptr<flash::Bitmap> loadBitmap(const std::string& name);
    float qualityOf(const kvdescriptor& d) const;
    std::shared_ptr<flash::Frame> imageFrame(const kvdescriptor& d) const;
    void placeBitmap(flash::Script& clip, flash::Bitmap& bitmap, const kvdescriptor& d, const std::string& name);
    // Types whose objects this generator cannot build yet: logged and skipped.
    void notBuiltYet(const kvdescriptor& d, std::string_view what);

    std::optional<std::string> valueOf(const kvdescriptor& d) const;
    // Table entries named by a key field; a size or alignment key without entry ends the object
    // creation, a font key without entry answers none.
    std::shared_ptr<flash::Font> fontFor(const kvdescriptor& d, int k) const;
    int sizeFor(const kvdescriptor& d, int k) const;
    int alignmentFor(const kvdescriptor& d, int k) const;
    int entryFor(const kvtexttable<int>& table, std::string_view what, const kvdescriptor& d, int k) const;

    // The frame an object path field names; a missing field or a path naming nothing fails.
    std::shared_ptr<flash::Frame> pathFrame(const kvdescriptor& d, int k) const;
    // A new one-frame clip placed in the frame (after removing the depth first when asked),
    // its instance named.
    // A depth outside what a placement can hold (0 to 65535) is refused: depths are computed from
    // effect data (a base depth plus an index) in 64 bits, so none wraps on its way here.
    std::shared_ptr<flash::Script> newClip(flash::Frame& frame, std::int64_t depth, bool replace,
                                           const std::string& name);

    void log(std::string_view text);

    kvgenerate& g;
    kvgenerate::objectcreation& c;
};
