/*
 * Flattens the frames into one list of visible items, then paints it in that order.
 */
#include "VXCompose.h"

#include "VXPicItems.h"

TVXDrawList ComposeItemList(const TVXFrames& frames) {
    // Bare pointers: the list must not outlive the items.
    TVXDrawList list;
    for (const TVXList* frame : frames.List()) {
        if (!frame->Visible) continue;
        for (TVXItem* item : frame->List())
            if (item->Visible) list.push_back(item);
    }
    return list;
}

void DrawItemList(QPainter& painter, const TVXDrawList& items) {
    for (const TVXItem* item : items) {
        // ComposeItemList dereferences every item it lists, so this serves lists built elsewhere.
        if (item == nullptr) continue;
        try {
            item->DrawTo(painter);
        } catch (...) {
            // one bad item never stops the drawing of the others
        }
    }
}

void ComposeFrames(QPainter& painter, const TVXFrames& frames) {
    DrawItemList(painter, ComposeItemList(frames));
}
