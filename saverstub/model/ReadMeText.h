#pragma once
// The read-me and about texts arrive in the package as plain text or RTF. The player's text
// boxes show them as HTML: RTF reduced to its text and paragraphs, every paragraph centred, and
// web addresses turned into links as the original text boxes detected them on their own.

#include <string>
#include <string_view>

namespace saverstub {

// The text of an RTF document ("{\rtf..."): paragraphs and line breaks as "\n", tabs, escaped
// characters (\'hh, \uN with its stand-in skipped); groups that hold no text (font and colour
// tables, pictures, "\*" destinations) are left out. Characters above 255 become "?".
std::string rtfToText(std::string_view rtf);

// HTML for a text box: RTF is reduced first; the text is escaped, "\n" breaks lines, and
// addresses starting "http://", "https://", "ftp://", "www." or "mailto:" become links.
std::string textBoxHtml(std::string_view text);

// Whether a clicked link may be handed to the platform: only web and mail addresses, never a
// local file or a program, since the text comes with a file anyone can send.
bool isOpenableLink(std::string_view address);

}  // namespace saverstub
