// Cell sizes for a wrapping icon-mode list that fill its width exactly.
#pragma once

class QListView;

namespace vexo {

struct GridCells {
    int columns = 1;
    int cell = 1; // width of one grid cell, gap included
};

// As many columns as it takes for no cell to be wider than `maxCell`, each `room / columns` wide
// (at least `minCell`). The room is what the list really lays rows out in: its contents less a
// scroll bar of the style's extent (kept whether the bar shows or not) and one pixel, since a cell
// touching the last pixel is wrapped. Any other width wraps a row early or leaves a band.
GridCells fitGridCells(const QListView *view, int maxCell, int minCell);

} // namespace vexo
