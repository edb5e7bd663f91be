// helppage: ships an effect's help page. Usage: helppage <help.html> <out file>.
// The page loads the player from the system folder's "player" folder with
//     <SCRIPT src="../../player/ruffle.js"></SCRIPT>
// and each such element becomes the player's scripts as generated pages have them (settings
// first). A page that embeds a movie but loads no player fails, as does one that cannot be read
// or written.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "editor/model/kvhtmlpage.h"
#include "editor/model/kvplayerfolder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: helppage <help.html> <out file>\n";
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
    return 0;
}
