#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"
#include "flash/api/text/Font.h"
#include "flash/util/QEVector.h"

namespace flash {

class FlashFile;
class Parser;
class TextBlock;

// A font definition: read from DefineFont (+ DefineFontInfo), DefineFont2 or ExternalFont, and
// made by the fonts collector for every font a written movie uses. Always written as one
// DefineFont2 holding only the glyphs its text blocks draw (every glyph and the layout tables
// when a text field needs the whole font).
class FontDef final : public FlashDef {
public:
    // The font definition that def is, or null: a look at its tag first, so the many other
    // definitions a movie names cost no type search.
    static FontDef* of(FlashDef* def) {
        return def && def->getTag() == TAG_DEFINE_FONT2 ? dynamic_cast<FontDef*>(def) : nullptr;
    }
    static const FontDef* of(const FlashDef* def) { return of(const_cast<FlashDef*>(def)); }

    FontDef(std::shared_ptr<Font> font, int id);

    // Readers for tags 10, 13, 48 and 52 with the parser just after the tag header. Fonts of the
    // same name and style are merged through the font cache.
    static std::shared_ptr<FontDef> parse(Parser& p);
    static void parseInfo(Parser& p);
    static std::shared_ptr<FontDef> parse2(Parser& p);
    // ExternalFont (id, file name): the first font of that font file under this id; none when
    // the file holds no font.
    static std::shared_ptr<FontDef> parse3(Parser& p);
    // The first font of an external font file of the movie (converted font files are read this
    // way too): a copy of its tables, so a movie may cut it without changing the shared file.
    // A file without fonts logs "invlExternalFonts" and gives none; a file that cannot be read
    // is logged and the default symbol file's first font is taken instead.
    static std::shared_ptr<Font> load(const std::string& fileName, FlashFile& file);

    const std::shared_ptr<Font>& getFont() const { return font; }
    // The character behind a glyph index of this movie's texts: the code table as the tag gave
    // it, which stays right when a merge has reordered the font's own tables.
    int getCodeAt(int index) const;

    // Non-owning: the blocks belong to the movie being written, which outlives this definition.
    void addTextBlock(TextBlock* block);
    bool isWriteLayout() const { return writeLayout; }
    void setWriteLayout(bool b) { writeLayout = b; }

    int getTag() const override { return TAG_DEFINE_FONT2; }
    bool _isConstant() override { return true; }
    void write(FlashOutput& fob) override;
    void printContent(std::ostream& out, const std::string& indent) const override;

private:
    // The codes written, in glyph order, and the text records renumbered to match.
    std::vector<int> collectUsedCodes();
    // Glyph index to copy for a used code: its own glyph, or the space for a missing or cut one.
    int outlineFor(int code) const;

    std::shared_ptr<Font> font;
    std::vector<int> readCodes;
    QEVector<TextBlock*> textBlocks;
    // Definitions read from a movie are written only when something names them directly (a
    // button showing the font itself), which needs the whole font; the fonts collector's
    // entries start with their text blocks alone.
    bool writeLayout = false;
};

}  // namespace flash
