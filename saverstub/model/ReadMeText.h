#pragma once
// The read-me and about texts arrive in the package as plain text or RTF. The player's text
// boxes show them as HTML: RTF with its paragraphs and character formatting, plain text centred,
// and web addresses turned into links as the original text boxes detected them on their own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace saverstub {

// A piece of an RTF paragraph in one character format.
struct RtfRun {
    std::string text;  // "\n" for a line break inside the paragraph
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;  // font size in half points; 0: the box's own size
    int32_t color = -1;  // 0xRRGGBB; -1: the box's own colour
    bool sameFormat(const RtfRun& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline && halfPoints == o.halfPoints &&
               color == o.color;
    }
};

struct RtfParagraph {
    enum class Align { Left, Centre, Right, Justify };
    // A paragraph without an alignment of its own takes the box's: centred.
    Align align = Align::Centre;
    std::vector<RtfRun> runs;
};

// The paragraphs of an RTF document ("{\rtf..."), with the formatting that read-me and about
// texts use: bold, italic, underline, font size, colour from the colour table, and alignment.
// Escaped characters (\'hh, \uN with its stand-in skipped) and tabs are text; groups that hold
// no text (font tables, pictures, "\*" destinations) are left out. Characters above 255 become
// "?". Nothing in the input fails: cut-off escapes and unbalanced groups end the text.
std::vector<RtfParagraph> readRtf(std::string_view rtf);

// The text alone: paragraphs and line breaks as "\n".
std::string rtfToText(std::string_view rtf);

// HTML for a text box. Plain text is centred, its "\n" break lines; RTF keeps its paragraphs
// and formatting. Text is escaped, and addresses starting "http://", "https://", "ftp://",
// "www." or "mailto:" become links, as the platform's text boxes detect them.
std::string textBoxHtml(std::string_view text);

// Whether a clicked link may be handed to the platform: only web and mail addresses, never a
// local file or a program, since the text comes with a file anyone can send.
bool isOpenableLink(std::string_view address);

}  // namespace saverstub
