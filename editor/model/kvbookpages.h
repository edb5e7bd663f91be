#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The pages of a text book and which one is shown. Turning past the last page adds an
// empty one; pages are never removed, so trailing empty pages stay in the list.
class kvbookpages {
public:
    std::size_t count() const { return inputgrid.size(); }
    std::size_t current() const { return currentpage; }
    const std::string& page(std::size_t index) const { return inputgrid.at(index); }
    const std::vector<std::string>& all() const { return inputgrid; }

    void addRow(std::size_t n) { inputgrid.resize(inputgrid.size() + n); }
    // Grows the list as needed so `index` exists.
    void setElementAt(const std::string& text, std::size_t index);
    void storeCurrent(const std::string& text);

    // Both answer whether the shown page changed.
    bool previous();
    bool next();

    // "Page : " and the number of the shown page, counted from 0.
    std::string label() const;

private:
    std::vector<std::string> inputgrid;
    std::size_t currentpage = 0;
};
