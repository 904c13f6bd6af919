#pragma once
// A row's place in a table: its section and its row within the section.
// A plain value; ordered by section, then row.
#include <compare>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui
