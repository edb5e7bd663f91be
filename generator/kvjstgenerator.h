#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/kveffectdata.h"
#include "generator/kvtexttable.h"

// Fills the script template (".jst") of a JAVASCRIPT effect from its effect data. The template
// holds the effect's code between SCRIPT tags and, between HTML tags, named pieces of HTML (HTML
// objects) marked by comment lines:
//
//   <!-- menu START -->      begins the object "menu"
//   <!-- PART -->            ends one part of it (an object of two or more parts is a list)
//   <!-- END -->             ends its last part and the object
//
// Placeholders ("{name}") in the code and the objects take values from the effect data; the
// object descriptors of the generated store ("menu_GS") say how each object is pasted, and the
// pasted HTML becomes document.writeln calls.
//
// The template and the effect data are outside input: every malformed case ends in
// kvgenerateerror, never in a read outside the text.
class kvjstgenerator {
public:
    // The values and the log of one generation; both outlive this object.
    kvjstgenerator(const kveffectdata& data, std::string& log) : data(data), log(log) {}

    // Fills javascriptcode, htmlobjects and htmlobjectvariablesinorder from the template text.
    void parseJSTBuffer(std::string_view text);
    // The code with its placeholders filled; fills the placeholders of the HTML objects too.
    std::string replaceJavaScriptVariables();
    // The document.writeln calls of every HTML object, in the order the objects end.
    std::string createHTMLObjects();

    // The text with a backslash before every occurrence of the character; no text stays none.
    static std::optional<std::string> compensateForCharacter(const std::optional<std::string>& text, char c);

    // An HTML object's text (one part) or its list of two or more parts, in order.
    using htmlobject = std::vector<std::string>;

    std::string javascriptcode;
    kvtexttable<htmlobject> htmlobjects;
    std::vector<std::string> htmlobjectvariablesinorder;  // by END line; a repeated name repeats

private:
    // One piece of an object text: literal text, or a placeholder whose name it is.
    struct piece {
        std::string text;
        bool placeholder = false;
    };
    static std::vector<piece> prepareForReplacement(std::string_view text, std::string_view descriptor,
                                                    std::string_view objectname);

    // How a paste names its values: the object name and "_index" become `self` and `index`,
    // any other placeholder p the value of p + `suffix`.
    struct pastenames {
        std::string self;
        std::string index;
        std::string suffix;
    };
    std::string paste(std::string_view text, std::string_view descriptor, std::string_view objectname,
                      const pastenames& names) const;
    void pasteTree(std::string& out, const htmlobject& parts, std::string_view descriptor, std::string_view objectname,
                   const std::string& listname, const std::string& path) const;
    bool exists(const std::string& name) const { return data.getStringParameter(name).has_value(); }

    const kveffectdata& data;
    std::string& log;
};
