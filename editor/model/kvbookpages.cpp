/*
 * Stores page texts by index and tracks the shown page; writing to or turning onto a page past the
 * end first pads the list with empty pages, so the index used is always valid.
 */
#include "editor/model/kvbookpages.h"

void kvbookpages::setElementAt(const std::string& text, std::size_t index) {
    if (index >= inputgrid.size()) addRow(index - inputgrid.size() + 1);
    inputgrid[index] = text;
}

void kvbookpages::storeCurrent(const std::string& text) {
    if (currentpage >= inputgrid.size()) addRow(currentpage - inputgrid.size() + 1);
    inputgrid[currentpage] = text;
}

bool kvbookpages::previous() {
    // Page 0 is the floor; staying there reports that nothing changed.
    if (currentpage == 0) return false;
    --currentpage;
    return true;
}

bool kvbookpages::next() {
    // Turning forward always succeeds, growing the list by one empty page when needed.
    ++currentpage;
    if (currentpage >= inputgrid.size()) addRow(1);
    return true;
}

std::string kvbookpages::label() const { return "Page : " + std::to_string(currentpage); }
