#pragma once
// The read-me and about texts arrive in the package as plain text or RTF. The player's text
// boxes show them as paragraphs of formatted runs: RTF with its paragraphs and character
// formatting, plain text centred, and web addresses turned into links as the original text boxes
// detected them on their own. The texts come with a file anyone can send, so what the box is
// handed stays in proportion to the text, and a text beyond a set size is not shown at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace saverstub {

// The largest read-me or About text a screen saver carries: the builder refuses a larger file
// and the saver shows tooLargeTextMessage instead of a larger text.
constexpr std::size_t kMaxPackageTextBytes = 1024 * 1024;
static_assert(kMaxPackageTextBytes % (1024 * 1024) == 0, "the message gives the limit in MB");
extern const std::string tooLargeTextMessage;

// Runs of different formats in one paragraph beyond which the paragraph's text keeps the format
// it has: the text box lays a paragraph out in time that grows with the square of its runs.
constexpr std::size_t kMaxRunsPerParagraph = 256;
// The paragraphs a text box shows; the last of them says so when a text has more. Each costs the
// box far more than a line inside a paragraph.
constexpr std::size_t kMaxParagraphs = 16384;
extern const std::string tooManyParagraphsMessage;

// A piece of an RTF paragraph in one character format.
struct RtfRun {
    std::string text;  // "\n" for a line break inside the paragraph
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;  // font size in half points; 0: the box's own size
    int32_t color = -1;  // 0xRRGGBB; -1: the box's own colour
    std::string link{};  // the address a click opens (textBoxParagraphs only); empty: no link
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
// "?"; the character 0, however written, is left out. A paragraph holds at most
// kMaxRunsPerParagraph runs. Nothing in the input fails: cut-off escapes and unbalanced groups
// end the text.
std::vector<RtfParagraph> readRtf(std::string_view rtf);

// The text alone: paragraphs and line breaks as "\n".
std::string rtfToText(std::string_view rtf);

// What a text box shows. Plain text is centred, a paragraph per line; RTF keeps its paragraphs
// and formatting. Addresses starting "http://", "https://", "ftp://", "www." or "mailto:" become
// runs of their own with a link, as the platform's text boxes detect them. A text longer than
// kMaxPackageTextBytes gives the one paragraph tooLargeTextMessage; of a text with more than
// kMaxParagraphs paragraphs, the last one shown is tooManyParagraphsMessage.
std::vector<RtfParagraph> textBoxParagraphs(std::string_view text);

// Whether a clicked link may be handed to the platform: only web and mail addresses, never a
// local file or a program, and no mail address that could have the mail program attach a file,
// since the text comes with a file anyone can send.
bool isOpenableLink(std::string_view address);

}  // namespace saverstub
