// helppage: ships an effect's help page.
// Usage: helppage [--depfile <file> <target>] <help.html> <out file> [<shared folder>].
// The page's include lines take the pieces of the shared folder (see HelpInclude.h); with
// --depfile, the pieces read are written to <file> as a make rule for <target>.
// The page loads the player from the system folder's "player" folder with
//     <SCRIPT src="../../player/ruffle.js"></SCRIPT>
// and each such element becomes the player's scripts as generated pages have them (settings
// first). A page that embeds a movie but loads no player fails, as does one that cannot be read
// or written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "HelpInclude.h"

#include "editor/model/kvhtmlpage.h"
#include "editor/model/kvplayerfolder.h"
#include "tools/Depfile.h"

int main(int argc, char** argv) {
    const auto [depfile, deptarget] = buildtools::takeDepfileOption(argc, argv);
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: helppage [--depfile <file> <target>] <help.html> <out file> [<shared folder>]\n";
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    const std::string loader = std::string("<SCRIPT src=\"../../") + kvplayerfolder::script + "\"></SCRIPT>";
    const std::string scripts = kvhtmlpage::playerScripts("../../");
    std::string page{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::filesystem::path> included;
    try {
        page = helppage::expandIncludes(page, argv[1], argc == 4 ? argv[3] : "", &included);
    } catch (const helppage::IncludeError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    int loaders = 0;
    for (std::size_t at = page.find(loader); at != std::string::npos; at = page.find(loader, at + scripts.size())) {
        page.replace(at, loader.size(), scripts);
        ++loaders;
    }
    if (loaders == 0 && page.find(".swf\"") != std::string::npos) {
        std::cerr << argv[1] << ": the page embeds a movie but loads no player (" << loader << ")\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    if (!out.write(page.data(), static_cast<std::streamsize>(page.size())).flush()) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    out.close();
    // The page itself is named too: a rule without files is dropped on its way to ninja, which then
    // remakes the page on every build.
    included.emplace_back(argv[1]);
    if (!depfile.empty() && !buildtools::writeDepfile(depfile, deptarget, included)) {
        std::cerr << depfile << ": cannot write the dependency file\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
