#pragma once
// Where the editor's controls stand: each page is a grid of cells 150 pixels wide and 60 high,
// and a control takes the first free place from the top left that fits its footprint.

#include <array>
#include <optional>
#include <vector>

struct kvrect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const kvrect&) const = default;
};

class kvpagegrid {
public:
    static constexpr int cellwidth = 150;
    static constexpr int cellheight = 60;
    static constexpr int maxsections = 10;

    // The height classes: how many rows a control takes.
    enum heightclass { single = 1, area = 3, tree = 4 };

    struct cell {
        int column = 0, row = 0;
        bool operator==(const cell&) const = default;
    };

    // The grid of an editor of that size: (width - 2) / 150 columns, (height - 30) / 60 rows.
    kvpagegrid(int editorwidth, int editorheight);

    int columns() const { return maxpagex; }
    int rows() const { return maxpagey; }

    static int footprintColumns(heightclass h) { return h == single ? 1 : h == area ? 2 : 3; }

    // The first place for a control of the class on the section's page: rows from the top
    // (a control never reaches the last row), columns from the left; every cell of its
    // footprint free and inside the page, and its top row empty or holding its own class.
    std::optional<cell> findspace(heightclass h, int section) const;
    // findspace, then the footprint is taken. Nothing when no place fits.
    std::optional<cell> place(heightclass h, int section);

    static kvrect labelBounds(cell c, int width) {
        return {cellwidth * c.column + 2, cellheight * c.row + 5, width, 20};
    }
    static kvrect controlBounds(cell c, int width, int height) {
        return {cellwidth * c.column + 2, cellheight * c.row + 20, width, height};
    }

private:
    int maxpagex;
    int maxpagey;
    // Per section: taken cells [column][row] and each row's class.
    std::array<std::vector<std::vector<bool>>, maxsections> pages;
    std::array<std::vector<int>, maxsections> rowpage;
};
