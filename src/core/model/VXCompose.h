#pragma once
// Composition of a frame set: visible items of visible frames, bottom frame first, each item at
// its position with its own transparency. Shared by the preview, the export and the benchmarks.
#include <vector>

class QPainter;
class TVXFrames;
class TVXItem;

using TVXDrawList = std::vector<TVXItem*>;

// The items to draw, bottom first.
TVXDrawList ComposeItemList(const TVXFrames& frames);
// Draws the listed items in order; a failing item never stops the others.
void DrawItemList(QPainter& painter, const TVXDrawList& items);
// Both of the above.
void ComposeFrames(QPainter& painter, const TVXFrames& frames);
