#include "editor/model/kvpagegrid.h"

#include <algorithm>

kvpagegrid::kvpagegrid(int editorwidth, int editorheight)
    : maxpagex(std::max(0, (editorwidth - 2) / cellwidth)), maxpagey(std::max(0, (editorheight - 30) / cellheight)) {
    for (auto& page : pages)
        page.assign(static_cast<size_t>(maxpagex), std::vector<bool>(static_cast<size_t>(maxpagey)));
    for (auto& classes : rowpage) classes.assign(static_cast<size_t>(maxpagey), 0);
}

std::optional<kvpagegrid::cell> kvpagegrid::findspace(heightclass h, int section) const {
    if (section < 0 || section >= maxsections) return std::nullopt;
    const auto& page = pages[static_cast<size_t>(section)];
    const auto& classes = rowpage[static_cast<size_t>(section)];
    const int w = footprintColumns(h);
    // A control wider than one column is tested on every column it covers, so it neither
    // overlaps a neighbour nor reaches past the right edge of the page.
    for (int r = 0; r <= maxpagey - h - 1; ++r) {
        const int rowclass = classes[static_cast<size_t>(r)];
        if (rowclass != 0 && rowclass != h) continue;
        for (int c = 0; c + w <= maxpagex; ++c) {
            bool free = true;
            for (int x = c; x < c + w && free; ++x)
                for (int y = r; y < r + h && free; ++y) free = !page[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (free) return cell{c, r};
        }
    }
    return std::nullopt;
}

std::optional<kvpagegrid::cell> kvpagegrid::place(heightclass h, int section) {
    const std::optional<cell> at = findspace(h, section);
    if (!at) return std::nullopt;
    auto& page = pages[static_cast<size_t>(section)];
    for (int x = at->column; x < at->column + footprintColumns(h); ++x)
        for (int y = at->row; y < at->row + h; ++y) page[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
    // Trees share the class of areas, so an area may still start in a tree's row.
    rowpage[static_cast<size_t>(section)][static_cast<size_t>(at->row)] = h == single ? 1 : 3;
    return at;
}
