#include "shell/model/kvpreviewpage.h"

#include <filesystem>
#include <string_view>

#include "editor/model/kvhtmlpage.h"
#include "generator/kveffectdata.h"
#include "generator/kvutil.h"

namespace {

// Cuts out the first occurrence until none is left, so a cut that joins the pieces of a new
// occurrence removes that one as well; true when there was one.
bool removeAll(std::string& text, std::string_view what) {
    bool removed = false;
    for (std::size_t at = text.find(what); at != std::string::npos;) {
        text.erase(at, what.size());
        removed = true;
        // A joined occurrence begins at most what.size() - 1 characters before the cut.
        at = text.find(what, at >= what.size() ? at - (what.size() - 1) : 0);
    }
    return removed;
}

}  // namespace

std::string kvpreviewpage::appletType(const std::string& templatesfolder, const std::string& systemname) {
    std::error_code ignored;
    return std::filesystem::exists(templatesfolder + systemname + ".js", ignored) ? "JAVASCRIPT" : "FLASH";
}

std::string kvpreviewpage::demoName(const std::string& templatesfolder, const std::string& systemname) {
    return systemname + (appletType(templatesfolder, systemname) == "JAVASCRIPT" ? ".js" : ".swf");
}

std::optional<std::string> kvpreviewpage::build(const std::string& templatesfolder, const std::string& systemname,
                                                const std::string& displayname) {
    const std::string type = appletType(templatesfolder, systemname);
    const bool script = type == "JAVASCRIPT";
    const std::string demo = systemname + (script ? ".js" : ".swf");
    std::optional<std::string> text = kvutil::readFileLocal(templatesfolder + demo);
    if (!text) return std::nullopt;

    kveffectdata values;
    if (script) {
        if (removeAll(*text, serverfileprefix)) kvutil::saveFile(templatesfolder + demo, *text);
    } else {
        const std::optional<std::string> block = kveffectdata::embeddedBlock(*text, "</GENERATED>");
        try {
            values.setBuffer(block ? *block : *text);
        } catch (const kveffectdataerror&) {
            // The values read before the malformed line are what the page can show.
        }
    }

    // The display name is a text of the catalogue, in the movies' code page.
    return "<HTML><HEAD>" + kvhtmlpage::charsetDeclaration("windows-1252") + "<TITLE>Applet : " + displayname +
           "</TITLE>" + kvhtmlpage::playerScripts() + "</HEAD><BODY>\r\n" + "<P align=\"CENTER\"><BR>\r\n" +
           kvhtmlpage::embeddingTags(type, demo, values) + "</p></BODY></HTML>\r\n";
}
