#pragma once
// Applying a saved visibility set: the items it shows or hides and the frames it shows or hides,
// all in one step of the history.
#include "VXDocumentEdits.h"
#include "VXSets.h"

class TVXVisibilityEdit : public TVXStep {
public:
    struct TFrameEntry {
        TVXFrameId Frame;
        bool Before, After;
    };
    // Made after the fact: the document already stands as the step leaves it.
    TVXVisibilityEdit(TVXDocument& document, const QString& name,
                      std::vector<TVXFieldsEdit::TEntry> items, std::vector<TFrameEntry> frames);

protected:
    void Apply(bool forward) override;

private:
    std::vector<TVXFieldsEdit::TEntry> FItems;
    std::vector<TFrameEntry> FFrames;
};

// Applies the set to the document as one step (none when it changes nothing). Items it shows for
// the first time take their pictures' own transparency, as when shown by hand. Returns how many
// frames and items of the set were not found.
int VXApplySet(TVXDocument& document, const QString& projectDir, const TVXVisSet& set);
