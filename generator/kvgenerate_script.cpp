#include "generator/kvgenerate.h"
#include "flash/util/CaseFolding.h"
#include "generator/kvjstgenerator.h"
#include "generator/kvutil.h"

namespace {

// The effect data rides in a block comment at the end of the script. A value holding "*/" would
// end that comment (and "</script" the script, where the file is pasted into a page): a double
// quote goes between their characters, which the effect-data parser drops from every value, so
// the copy reads back as it was written.
std::string asCommentText(std::string_view block) {
    std::string out;
    out.reserve(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        out += block[i];
        const bool commentEnd = block[i] == '*' && i + 1 < block.size() && block[i + 1] == '/';
        const bool scriptEnd = block[i] == '<' && flash::latin1LowerCase(block.substr(i, 8)) == "</script";
        if (commentEnd || scriptEnd) out += '"';
    }
    return out;
}

}  // namespace

std::string kvgenerate::generateScript() {
    const std::optional<std::string> text = kvutil::readFileLocal(templatefilepath);
    if (!text) {
        log += "log : Could not read the script template...\r\n";
        throw kvgenerateerror("The script template " + templatefilepath + " cannot be read");
    }
    kvjstgenerator script(*this, log);
    log += "log : Parsing JST file...\r\n";
    script.parseJSTBuffer(*text);
    log += "log : Replacing JavaScript Variables...\r\n";
    const std::string code = script.replaceJavaScriptVariables();
    log += "log : Creating HTML Output...\r\n";
    const std::string html = script.createHTMLObjects();

    log += "log : Saving js file...\r\n";
    // Cut so that a value holding the end marker's text cannot end the copy early.
    const std::optional<std::string> storage = embeddedBlock(buffer, "</HTMLGENERATOR>");
    if (!storage) throw kvgenerateerror("The effect data holds no block from <APPLETINFO> to </HTMLGENERATOR>");
    log += "log : Found parameter storage buffer...\r\n";
    if (!kvutil::saveFile(resultfilepath, html + "\r\n" + code + "\r\n\r\n//DO NOT MODIFY\r\n/*\r\n" +
                                              asCommentText(*storage) + "\r\n*/")) {
        log += "log : Saving js file failed...\r\n";
        throw kvgenerateerror("The script could not be written to " + resultfilepath + " (" + kvutil::lastFileError() +
                              ")");
    }
    appletfilename += ".js";
    return appletfilename;
}
