/*
 * Turns a visibility set into a single undoable step. VXApplySet has the set compared with the
 * frames, notes the affected items' states, changes the document through its own calls, notes the
 * states again and pushes a step holding both. From then on TVXVisibilityEdit replays either side
 * of those notes, without planning again or looking at the set. The order matters: the states
 * before must be taken ahead of the first change, and the states after once the last is done.
 */
#include "VXSetEdit.h"

#include "VXSetsTexts.h"

#include <QHash>

#include <algorithm>

TVXVisibilityEdit::TVXVisibilityEdit(TVXDocument& document, const QString& name,
                                     std::vector<TVXFieldsEdit::TEntry> items,
                                     std::vector<TFrameEntry> frames)
    : TVXStep(document, name, true), FItems(std::move(items)), FFrames(std::move(frames)) {}

// Restores the recorded states in either direction: those after the change when going forward,
// those before it when going back. Items are set in one call, then frames one by one.
void TVXVisibilityEdit::Apply(bool forward) {
    if (!FItems.empty()) {
        std::vector<std::pair<TVXItemId, TVXItemState>> states;
        states.reserve(FItems.size());
        for (const TVXFieldsEdit::TEntry& entry : FItems)
            states.emplace_back(entry.Item, forward ? entry.After : entry.Before);
        D.SetItemStates(0, states, true, false);
    }
    // Only the visibility is part of this step, so the frame's present name is handed back
    // unchanged. An entry whose frame the document no longer finds is passed over.
    for (const TFrameEntry& entry : FFrames)
        if (const TVXList* frame = D.Frame(entry.Frame))
            D.SetFrameFields(entry.Frame, frame->Name, forward ? entry.After : entry.Before);
}

int VXApplySet(TVXDocument& document, const QString& projectDir, const TVXVisSet& set) {
    const TVXSetPlan plan = VXPlanSet(document.Frames(), projectDir, set);
    // Nothing to change means no step in the history, but the count of missing entries is still
    // returned.
    if (!plan.Changes()) return plan.Missing;
    std::vector<TVXItem*> items;
    for (const TVXSetPlan::TFrame& f : plan.Frames) {
        items.insert(items.end(), f.Show.begin(), f.Show.end());
        items.insert(items.end(), f.Hide.begin(), f.Hide.end());
    }
    std::vector<TVXFieldsEdit::TEntry> entries;
    entries.reserve(items.size());
    for (const TVXItem* item : items) {
        const TVXItemState state = TVXItemState::Of(*item);
        entries.push_back({item->Id, state, state});
    }
    // Shown through the document's own primitive, so that a first read takes the picture's own
    // transparency; the step records what came of it.
    std::vector<TVXVisibilityEdit::TFrameEntry> frames;
    for (const TVXSetPlan::TFrame& f : plan.Frames) {
        // The plan holds item pointers while ShowItems takes rows, so one walk over the frame maps
        // the one to the other and spares a search for each item.
        QHash<const TVXItem*, int> rowOf;
        for (qsizetype i = 0; i < f.Frame->Count(); ++i)
            rowOf.insert(f.Frame->Items(i), int(i));
        // Hiding and showing need separate calls, as ShowItems takes one flag for all its rows;
        // the hidden ones go first.
        for (bool show : {false, true}) {
            TVXRows rows;
            for (const TVXItem* item : show ? f.Show : f.Hide)
                rows.push_back(rowOf.value(item));
            std::sort(rows.begin(), rows.end());
            if (!rows.empty()) document.ShowItems(f.Frame->Id, rows, show);
        }
        if (f.Frame->Visible != f.Visible) {
            // The old visibility must be noted before SetFrameFields overwrites it. Frames that
            // already stand right get no entry.
            frames.push_back({f.Frame->Id, f.Frame->Visible, f.Visible});
            document.SetFrameFields(f.Frame->Id, f.Frame->Name, f.Visible);
        }
    }
    // Entries were made in the order of items, so the same index pairs each state with its item.
    for (size_t i = 0; i < items.size(); ++i)
        entries[i].After = TVXItemState::Of(*items[i]);
    document.Push(new TVXVisibilityEdit(document, rsStepApplySet.arg(set.Name), std::move(entries),
                                        std::move(frames)));
    return plan.Missing;
}
