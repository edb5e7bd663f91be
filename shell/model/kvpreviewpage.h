#pragma once
// The page "templates/preview.html" that shows a catalogue effect's demo (its sample movie or
// script in the templates folder) before the user edits it.

#include <optional>
#include <string>

class kvpreviewpage {
public:
    kvpreviewpage() = delete;

    // "JAVASCRIPT" when the templates folder holds systemname + ".js", else "FLASH".
    static std::string appletType(const std::string& templatesfolder, const std::string& systemname);
    // The demo the page shows, a file of the templates folder: systemname + ".js" for a script
    // effect, else + ".swf".
    static std::string demoName(const std::string& templatesfolder, const std::string& systemname);

    // The page for the effect's demo, which the page names relative to itself. For a script effect
    // the demo script loses its server-relative file prefix first (rewritten in place only when
    // it held one). No text when the demo cannot be read.
    static std::optional<std::string> build(const std::string& templatesfolder, const std::string& systemname,
                                            const std::string& displayname);

    // The prefix that made demo scripts read their files through the maker's web server.
    static constexpr const char* serverfileprefix = "../filehandling/readfile.jsp?fn=";
};
