#pragma once
// The selection marks of the item list's rows, as the panes other than the item list use them.
#include "VXSession.h"

class TVXItemSelection {
public:
    virtual TVXRows SelectedRows() const = 0;
    // Makes the row the current row, scrolled into view, and adds it to the selection.
    virtual void SelectRow(int row) = 0;
    virtual void ClearSelection() = 0;

protected:
    ~TVXItemSelection() = default;
};
