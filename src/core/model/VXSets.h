#pragma once
// Saved visibility sets: named records of which frames and items are shown, kept beside the
// project in "NAME.kvt.sets" so that the project file itself never changes for them.
//
// A frame is named by its name and its rank among frames of the same name; an item by its path
// relative to the project's folder and its rank among items of that path in its frame. Moving
// frames or items about keeps a set valid; renaming a frame or relinking a file does not.
#include "VXCompose.h"
#include "VXDocument.h"

#include <QString>

#include <vector>

struct TVXSetItemKey {
    QString Path; // relative to the project's folder, "/" between folders
    int Rank = 0;
    bool operator==(const TVXSetItemKey&) const = default;
};

struct TVXSetFrame {
    QString Name;
    int Rank = 0;
    bool Visible = false;
    std::vector<TVXSetItemKey> Shown; // every other item of the frame is hidden by the set
    bool operator==(const TVXSetFrame&) const = default;
};

struct TVXVisSet {
    QString Name;
    std::vector<TVXSetFrame> Frames; // the frames the set speaks for; others keep their state
    bool operator==(const TVXVisSet&) const = default;
};

using TVXVisSets = std::vector<TVXVisSet>;

// Bounds on what a sidecar may hold; anything beyond is not read.
inline constexpr int VXMaxSets = 10000;
inline constexpr qint64 VXMaxSetsFileBytes = qint64(64) << 20;

// "NAME.kvt" -> "NAME.kvt.sets".
QString VXSetsPath(const QString& projectFile);

// The set of the frames as they are: every frame, or only those of `only` when it is not empty.
TVXVisSet VXCaptureSet(const TVXFrames& frames, const QString& projectDir, const QString& name,
                       const std::vector<TVXFrameId>& only = {});

// What a set does to the frames as they stand now.
struct TVXSetPlan {
    struct TFrame {
        TVXList* Frame = nullptr;
        bool Visible = false;
        std::vector<TVXItem*> Show, Hide; // items whose state the set changes
        std::vector<TVXItem*> Shown;      // every item the set shows there
    };
    std::vector<TFrame> Frames;
    int Missing = 0; // frames and items of the set that no longer stand in the project
    bool Changes() const;
};
TVXSetPlan VXPlanSet(const TVXFrames& frames, const QString& projectDir, const TVXVisSet& set);

// The draw list the frames would have with the set applied.
TVXDrawList VXSetDrawList(const TVXFrames& frames, const TVXSetPlan& plan);

// The sidecar. A missing file reads as no sets and true; one that is no sets file, too large or
// unreadable gives false with `why` (and no sets). Writing goes through the checked writer: the
// old file stays whole when it fails.
bool VXReadSets(const QString& path, TVXVisSets& sets, QString& why);
bool VXWriteSets(const QString& path, const TVXVisSets& sets);
