/*
 * Writes the JAVASCRIPT result: the script template is read, kvjstgenerator parses it, fills its
 * placeholders and builds the document.writeln lines of its HTML objects, and the page lines, the
 * filled code and the effect-data block (as a trailing comment) are saved to resultfilepath.
 */
#include "generator/kvgenerate.h"
#include "generator/kvjstgenerator.h"
#include "generator/kvutil.h"

std::string kvgenerate::generateScript() {
    // A missing template is logged before the throw, so the caller's log shows where generation
    // stopped.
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
    if (!kvutil::saveFile(resultfilepath,
                          html + "\r\n" + code + "\r\n\r\n//DO NOT MODIFY\r\n/*\r\n" + *storage + "\r\n*/")) {
        log += "log : Saving js file failed...\r\n";
        throw kvgenerateerror("The script could not be written to " + resultfilepath);
    }
    // The extension is added only after the save succeeds, so any throw above leaves
    // appletfilename without it.
    appletfilename += ".js";
    return appletfilename;
}
