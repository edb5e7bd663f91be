#include "editor/kvgenerationdriver.h"

#include "generator/kvutil.h"

std::optional<kvgenerationanswer> kvgenerationanswer::read(std::string_view answer) {
    kvgenerationanswer a;
    a.lines = kvutil::tokenize(answer, "\r\n");
    if (a.lines.size() < 2) return std::nullopt;
    a.ok = a.lines[0] == "0";
    a.message = a.lines[1];
    for (std::size_t i = 3; i < a.lines.size(); ++i)
        if (kvutil::toLowerCase(a.lines[i].substr(0, 3)) == "log") a.log += a.lines[i].substr(std::min<std::size_t>(4, a.lines[i].size())) + "\r\n";
    return a;
}
