/*
 * Composes the preview page shown for a written effect. embeddingTags picks object and embed tags
 * for a movie, or a script tag, by applet type; page wraps them with the charset declaration,
 * player scripts and instructions, then repeats them with angle brackets turned into entities
 * inside a textarea so the user can copy them. movieParameters reads the page values from the
 * effect data, filling in defaults for quality and mode.
 */
#include "editor/model/kvhtmlpage.h"

#include <string_view>

#include "editor/model/kvplayerfolder.h"
#include "generator/kveffectdata.h"
#include "generator/kvhtmlescape.h"

namespace {

constexpr const char* crlf = "\r\n";

// Effect data is outside input: the page escapes it as every page does.
std::string escaped(std::string_view text) { return kvhtmlescape::escaped(text); }

// A file name where the page uses it as an address: each byte beyond the plain letters, digits
// and "-_.~" percent-encoded once, so a name such as "été.swf" in the file system's bytes is
// found whatever code page the browser reads the page in.
std::string address(std::string_view name) {
    static const char* const hexdigits = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        // Unsigned, so bytes above 127 give nibbles in range for the digit table.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // High nibble first, then low: a space (0x20) becomes %20.
            out += hexdigits[c >> 4];
            out += hexdigits[c & 0xF];
        }
    }
    return out;
}

// An absent value is written as the literal text null.
std::string shown(const std::optional<std::string>& value) { return value ? escaped(*value) : "null"; }

std::optional<std::string> orDefault(std::optional<std::string> value, const char* def) {
    // Absent, empty and the text "null" all fall back to the default; width and height get no
    // default.
    if (!value || value->empty() || *value == "null") return std::string(def);
    return value;
}

}  // namespace

kvhtmlpage::movieparameters kvhtmlpage::movieParameters(const kveffectdata& values) {
    movieparameters p;
    p.width = values.getHTMLParameter("width");
    p.height = values.getHTMLParameter("height");
    p.quality = orDefault(values.getHTMLParameter("quality"), "high");
    p.mode = orDefault(values.getHTMLParameter("mode"), "opaque");
    p.colour = values.getHTMLParameter("backgroundcolor");
    // An HTML backgroundcolor wins; otherwise the generated one is used, and with neither the page
    // shows null.
    if (!p.colour) p.colour = values.getGeneratedParameter("backgroundcolor");
    return p;
}

std::string kvhtmlpage::movieTags(const std::string& name, const movieparameters& p) {
    // The movie name is percent-encoded for use as an address; every other value is HTML-escaped.
    const std::string movie = address(name), width = shown(p.width), height = shown(p.height),
                      quality = shown(p.quality), mode = shown(p.mode), colour = shown(p.colour);
    std::string t;
    t += std::string("<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"") +
         playerdownloadsite + "/pub/shockwave/cabs/flash/swflash.cab#version=5,0,0,0\"" + crlf;
    t += "WIDTH=\"" + width + "\" HEIGHT=\"" + height + "\">" + crlf;
    t += "<PARAM NAME=movie VALUE=\"" + movie + "\"> " + crlf;
    t += "<PARAM NAME=quality VALUE=\"" + quality + "\"> " + crlf;
    t += "<PARAM NAME=wmode VALUE=\"" + mode + "\"> " + crlf;
    t += "<PARAM NAME=bgcolor VALUE=\"#" + colour + "\">" + crlf;
    t += "<EMBED src=\"" + movie + "\" quality=\"" + quality + "\" wmode=\"" + mode + "\" bgcolor=\"#" + colour + "\"" +
         crlf;
    t += "WIDTH=\"" + width + "\" " + crlf;
    t += "HEIGHT=\"" + height + "\" " + crlf;
    t += std::string("TYPE=\"application/x-shockwave-flash\" ") + crlf;
    t += std::string("PLUGINSPAGE=\"") + playerpagesite +
         "/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash\">" + crlf;
    t += std::string("</EMBED>") + crlf;
    t += std::string("</OBJECT>") + crlf;
    return t;
}

std::string kvhtmlpage::embeddingTags(const std::string& applettype, const std::string& name,
                                      const kveffectdata& values) {
    // Exact, case-sensitive matches; any other type gets no embedding tags, so the page shows only
    // its text.
    if (applettype == "FLASH") return movieTags(name, movieParameters(values));
    if (applettype == "JAVASCRIPT")
        return "<SCRIPT language=\"JavaScript\" src=\"" + address(name) + "\">" + crlf + "</SCRIPT>";
    return {};
}

std::string kvhtmlpage::playerScripts(const std::string& up) {
    // The player config object is set before the player script loads; up is put in front of the
    // player folder's script path.
    return std::string(
               "<SCRIPT>window.RufflePlayer=window.RufflePlayer||{};"
               "window.RufflePlayer.config={autoplay:\"on\",splashScreen:false,unmuteOverlay:\"hidden\"};</SCRIPT>") +
           "<SCRIPT src=\"" + up + kvplayerfolder::script + "\"></SCRIPT>";
}

std::string kvhtmlpage::charsetDeclaration(const std::string& charset) {
    return "<META http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\">";
}

std::string kvhtmlpage::page(const std::string& applettype, const std::string& name, const std::string& workfolder,
                             const kveffectdata& values) {
    // Built once and used twice: live in the page and as text in the textarea.
    const std::string tags = embeddingTags(applettype, name, values);
    const std::string file = escaped(name);
    std::string p;
    p += "<HTML><HEAD>" + charsetDeclaration(pagecharset) + "<TITLE>Applet : " + file + "</TITLE>" + playerScripts() +
         "</HEAD><BODY>" + crlf;
    p += std::string("<P align=\"CENTER\"><BR>") + crlf;
    p += tags;
    p += std::string("</P><BR><BR><BR>") + crlf;
    p += "<table width=\"600\" border=\"0\" align=\"center\"><tr><td>";
    p += std::string(
             "<P align>Please copy and paste the HTML tags below to your HTML editor or to your web page. It "
             "is important that you copy it completely without leaving out any HTML code.</P>") +
         crlf;
    p += std::string("<P align><form name=\"form1\" method=\"post\" action=\"\">") + crlf;
    // Replacing < and > is enough for the textarea to show the tags as text instead of closing
    // early.
    p += "<textarea name=\"textarea\" cols=\"60\" rows=\"7\">" + replaceCharacters(tags) + "</textarea>" + crlf;
    p += std::string("</form></p>") + crlf;
    p += "<P align>Don't forget to copy include the file " + file +
         " in your web server so that the effect works properly. It should be placed in the exact same location as "
         "the HTML file in which you paste these HTML tags.</P>" +
         crlf;
    p += "<P align>This HTML page is saved into your working folder " + escaped(workfolder) +
         ", but you don't need to include it in your server. You can always open it to get the tags again.</P>" + crlf;
    p += std::string("</td></tr></table>") + crlf;
    p += std::string("</BODY></HTML>") + crlf;
    return p;
}

std::string kvhtmlpage::pageName(const std::string& name) {
    // .swf is tried before .js and may stand anywhere: "a.swf" gives "a.html", while "x.js.swf"
    // gives "x.js.html".
    for (const char* extension : {".swf", ".js"}) {
        const auto at = name.find(extension);
        if (at != std::string::npos) return name.substr(0, at) + ".html";
    }
    // Other names keep their whole text: "a.txt" gives "a.txt.html".
    return name + ".html";
}

std::string kvhtmlpage::replaceCharacters(const std::string& text) {
    std::string out;
    // Ampersands and quotes pass through unchanged.
    for (char c : text) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}
