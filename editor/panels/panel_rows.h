// The rows of each object kind; `multi` when the row acts on the whole
// multi-selection.
#pragma once

namespace panels::detail {

void vertexRow(int v, int row);
void lineDefRow(int l, int row, bool multi);
void sectorRow(int s, int row, bool multi);
void thingRow(int t, int row, bool multi);

}  // namespace panels::detail
