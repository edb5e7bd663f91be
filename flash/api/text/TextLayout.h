#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "flash/api/Color.h"
#include "flash/api/Rect.h"
#include "flash/api/text/TextItem.h"
#include "flash/api/text/TextStyleChangeRecord.h"
#include "flash/util/Int32.h"
#include "flash/util/QEVector.h"

namespace flash {

class Font;
class Text;

// Lays the runs of a Text out into lines of SWF text records: each line a style record with its
// pen position, then glyph records of at most 127 glyphs, each behind a style record (carrying
// only what changed, possibly nothing). Breaks lines at CR and LF (a CR LF or LF CR pair is one break), wraps at the box
// width moving whole words where it can, aligns each line and sets the text's bounds.
//
// Font values are in a 1024-unit em: a value v of a run of height h is (v * h) / 1024 twips.
class TextLayout {
public:
    // One line: its records, and the glyph record being filled.
    class TextLine {
    public:
        explicit TextLine(TextLayout& layout);

        // The glyph goes into the open record; a record that reaches 127 glyphs is closed and the
        // next one continues the same run behind a style record that changes nothing.
        void add(int c, int index, int advance);
        // Closes the open record (with the style record of its run when it has one); an empty
        // record is dropped. The next record is for the layout's current run.
        void newRecord();
        // Remembers where the current word starts in the open record; rollBack takes the word's
        // glyphs out again, which works only while that record is still open.
        void markPosition();
        bool canRollBack() const;
        void rollBack();
        // Closes the line; its first record gets the pen position.
        void endLine(int x, int y);
        // The pen x of the line plus its advances; 0 for a line without records.
        int getWidth() const;
        int getGlyphCount() const { return glyphs; }
        const TextRecordList& getRecords() const { return records; }
        void write(FlashOutput& fob) { records.write(fob); }

    private:
        std::shared_ptr<TextStyleChangeRecord> getStyleChange(const TextItem& run);

        TextRecordList records{4};
        std::shared_ptr<TextItem> lastItem;
        std::shared_ptr<TextRecord> lastRecord;
        TextLayout& layout;
        int glyphs = 0;
    };

    // `box` is the text's generator box when it has one, else its bounds.
    TextLayout(Text& text, const Rect& box);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays every run out and gives the text its bounds (see the bounds property in the .cpp).
    // A text without runs raises QEException "indexOutOfRange".
    void layout();
    QEVector<std::shared_ptr<TextRecord>> getTextRecords(const Font& font) const;
    // Bit counts, every line's records, the closing 0 byte. Runs after the font writer has
    // renumbered the glyph indexes.
    void write(FlashOutput& fob);

    const QEVector<std::shared_ptr<TextLine>>& getLines() const { return lines; }

    // How far a line of the run alone lies below the one before: its font's ascent and descent
    // at its height, and its extra spacing.
    static int lineHeight(const TextItem& item) { return wrapAdd(ascent(item), descent(item)); }

    // The run's text with its lines broken at blanks, as a reader wraps prose: each line takes as
    // many whole blank-separated words as fit in `width` twips less the run's margins and indent
    // (each line it breaks starts a paragraph), the blanks where a line breaks become one LF, and
    // blanks that would run past the end of a line are dropped. A word wider than a line keeps
    // its own line, where the layout breaks it. Laid out in a box of that width, the result
    // wraps nowhere else. Without a font the text is returned as it is.
    static std::string breakAtBlanks(const TextItem& item, int width);

private:
    void layoutItem(const TextItem& item);
    void newParagraph();
    void newLine();
    void endLine();
    void alignLine();
    void reCalcHeights();
    static int scaled(int v, const TextItem& item);
    // The advance of the character at i of the run's text: its glyph's advance, kerned with the
    // character after it, at the run's height, plus the run's letter spacing.
    static int advance(const TextItem& item, const std::string& text, std::size_t i);
    static int ascent(const TextItem& item);
    static int descent(const TextItem& item);

    int markedPosition = 0;
    // Held, not just pointed at: a dropped record's address must not come back as the mark's.
    std::shared_ptr<const TextRecord> markedRecord;
    std::shared_ptr<TextItem> curItem;
    TextLine* curLine = nullptr;
    int line_width = 0;
    int line_window = 0;
    int x = 0;
    int y = 0;
    int max_ascent = 0;
    int max_descent = 0;
    int max_linesp = 0;
    std::shared_ptr<Font> lastFont;
    std::shared_ptr<Color> lastColor;
    int lastHeight = -1;
    int rect_width = 0;
    Text& myText;
    Rect bounds;
    QEVector<std::shared_ptr<TextLine>> lines;
};

}  // namespace flash
