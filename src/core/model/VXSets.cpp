/*
 * Captures which frames and items are visible as a named set, compares such a set with the frames
 * as they stand now, and keeps sets in an ini file beside the project. A set holds no pointers or
 * ids: frames are known by name and items by path relative to the project, each with a rank that
 * tells equal ones apart. Capturing and planning must therefore build keys and ranks in the same
 * way, or a stored set no longer finds its items. A plan changes nothing itself; it can be carried
 * out or turned into a draw list.
 */
#include "VXSets.h"

#include "FileUtilsW.h"
#include "VXIniFile.h"
#include "VXSetsTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString HeadSection = QStringLiteral("Sets");
const QString FormatKey = QStringLiteral("Format");
constexpr int FormatVersion = 1;

// Paths under the project folder become relative, so a set still fits after the whole folder
// moves: with the project in C:/Work, C:/Work/pics/a.png becomes pics/a.png. Without a project
// folder the path is kept, with forward slashes.
QString RelativeKey(const QString& projectDir, const QString& path) {
    if (projectDir.isEmpty()) return QDir::fromNativeSeparators(path);
    return QDir::fromNativeSeparators(QDir(projectDir).relativeFilePath(path));
}

// Rank of each entry among the earlier ones with the same key.
template <class List, class Key> std::vector<int> Ranks(const List& list, Key key) {
    std::vector<int> ranks;
    QHash<QString, int> seen;
    // A key not seen before starts at 0 in the hash, and the count goes up after it is read: the
    // keys a, b, a get the ranks 0, 0, 1.
    for (const auto* entry : list)
        ranks.push_back(seen[key(entry)]++);
    return ranks;
}

// The null character keeps name and rank apart. Joined directly, "Pic1" with rank 2 and "Pic" with
// rank 12 would both give "Pic12". Item paths are keyed with this as well.
QString FrameKey(const QString& name, int rank) {
    return name + QChar(0) + QString::number(rank);
}

QString SetSection(int n) {
    return QStringLiteral("Set_") + QString::number(n);
}

} // namespace

// The suffix is added to the full file name, so demo.txt gives demo.txt.sets.
QString VXSetsPath(const QString& projectFile) {
    return projectFile + QStringLiteral(".sets");
}

// An empty list of ids means all frames. Frame ranks are counted over the full list before that
// choice is made, and item ranks over hidden items too, because VXPlanSet counts them the same
// way; ranks among the chosen or visible ones alone would point to other entries.
TVXVisSet VXCaptureSet(const TVXFrames& frames, const QString& projectDir, const QString& name,
                       const std::vector<TVXFrameId>& only) {
    TVXVisSet set;
    set.Name = name;
    const auto list = frames.List();
    const std::vector<int> frameRanks = Ranks(list, [](const TVXList* f) { return f->Name; });
    for (size_t f = 0; f < list.size(); ++f) {
        const TVXList* frame = list[f];
        if (!only.empty() && std::find(only.begin(), only.end(), frame->Id) == only.end()) continue;
        TVXSetFrame entry{frame->Name, frameRanks[f], frame->Visible, {}};
        const std::vector<int> ranks = Ranks(frame->List(), [&](const TVXItem* item) {
            return RelativeKey(projectDir, item->Path);
        });
        for (size_t i = 0; i < frame->List().size(); ++i) {
            const TVXItem* item = frame->List()[i];
            if (item->Visible)
                entry.Shown.push_back({RelativeKey(projectDir, item->Path), ranks[i]});
        }
        set.Frames.push_back(std::move(entry));
    }
    return set;
}

// Missing entries do not count as a change: a set may lack some of its frames and still leave
// nothing to do.
bool TVXSetPlan::Changes() const {
    return std::any_of(Frames.begin(), Frames.end(), [](const TFrame& f) {
        return f.Visible != f.Frame->Visible || !f.Show.empty() || !f.Hide.empty();
    });
}

// Matches each frame entry of the set to a present frame and sorts out which items must change.
// Frames that the set does not name stay out of the plan and so keep their state. The plan points
// into the frames given, so it holds only while those frames and items live.
TVXSetPlan VXPlanSet(const TVXFrames& frames, const QString& projectDir, const TVXVisSet& set) {
    TVXSetPlan plan;
    const auto list = frames.List();
    const std::vector<int> frameRanks = Ranks(list, [](const TVXList* f) { return f->Name; });
    QHash<QString, TVXList*> byKey;
    for (size_t f = 0; f < list.size(); ++f)
        byKey.insert(FrameKey(list[f]->Name, frameRanks[f]), list[f]);
    QSet<const TVXList*> planned;
    for (const TVXSetFrame& entry : set.Frames) {
        TVXList* frame = byKey.value(FrameKey(entry.Name, entry.Rank), nullptr);
        // A second entry for the same frame counts as missing, so no frame is planned twice. A
        // frame not found adds one, however many items its entry lists.
        if (frame == nullptr || planned.contains(frame)) {
            ++plan.Missing;
            continue;
        }
        planned.insert(frame);
        // Being a hash set, this takes a key listed twice as one, which keeps the missing count
        // below right.
        QSet<QString> shown;
        for (const TVXSetItemKey& key : entry.Shown)
            shown.insert(FrameKey(key.Path, key.Rank));
        TVXSetPlan::TFrame step{frame, entry.Visible, {}, {}, {}};
        const std::vector<int> ranks = Ranks(frame->List(), [&](const TVXItem* item) {
            return RelativeKey(projectDir, item->Path);
        });
        int found = 0;
        for (size_t i = 0; i < frame->List().size(); ++i) {
            TVXItem* item = frame->List()[i];
            const bool show =
                shown.contains(FrameKey(RelativeKey(projectDir, item->Path), ranks[i]));
            // Shown takes all items the set wants visible, including those that already are, since
            // the draw list needs them all; Show and Hide take only those whose state differs.
            if (show) {
                ++found;
                step.Shown.push_back(item);
            }
            if (show != item->Visible) (show ? step.Show : step.Hide).push_back(item);
        }
        // Path and rank together are unique within a frame, so a key matches at most one item and
        // the difference cannot go below zero: 3 distinct keys with 2 items found add 1.
        plan.Missing += int(shown.size()) - found;
        plan.Frames.push_back(std::move(step));
    }
    return plan;
}

// Gives the items that would be drawn if the plan were carried out, without touching the document.
// Order follows the frames and the items within them. A planned frame uses the plan's visibility
// and items, any other its own.
TVXDrawList VXSetDrawList(const TVXFrames& frames, const TVXSetPlan& plan) {
    QHash<const TVXList*, const TVXSetPlan::TFrame*> byFrame;
    for (const TVXSetPlan::TFrame& f : plan.Frames)
        byFrame.insert(f.Frame, &f);
    TVXDrawList list;
    for (const TVXList* frame : frames.List()) {
        const TVXSetPlan::TFrame* f = byFrame.value(frame, nullptr);
        if (!(f ? f->Visible : frame->Visible)) continue;
        if (f) {
            list.insert(list.end(), f->Shown.begin(), f->Shown.end());
            continue;
        }
        for (TVXItem* item : frame->List())
            if (item->Visible) list.push_back(item);
    }
    return list;
}

// A file that does not exist is no error: the result is true with no sets. On failure the list is
// empty and why holds the text to show.
bool VXReadSets(const QString& path, TVXVisSets& sets, QString& why) {
    sets.clear();
    // A symbolic link whose target is gone does not pass as an absent file; it goes on to the
    // load, which can then report it.
    if (!FileExistsW(path) && !QFileInfo(path).isSymLink()) return true;
    TVXIniFile ini;
    if (!ini.LoadFromFile(path, VXMaxSetsFileBytes)) {
        why = rsSetsUnreadable;
        return false;
    }
    if (ini.ReadInteger(HeadSection, FormatKey, 0) != FormatVersion) {
        why = rsSetsNotSets;
        return false;
    }
    // Every count is bounded by what the file can hold, so that a damaged count costs nothing.
    const qint64 sections = ini.SectionNames().size();
    // A Count of 1000000 in a file with 4 sections gives at most 4 passes, and a negative one
    // gives none.
    const int count = int(std::clamp<qint64>(ini.ReadInt64(HeadSection, QStringLiteral("Count"), 0),
                                             0, std::min<qint64>(sections, VXMaxSets)));
    for (int n = 1; n <= count; ++n) {
        const QString sec = SetSection(n);
        // A gap in the numbering skips that set only; later ones are still read. Frames and items
        // are treated alike below.
        if (!ini.SectionExists(sec)) continue;
        const qint64 keys = ini.KeyNames(sec).size();
        TVXVisSet set;
        set.Name = ini.ReadText(sec, QStringLiteral("Name"), QString());
        // Each frame needs at least one key of its own, so the number of keys in the section is a
        // sure upper limit; the same holds for the items.
        const qint64 frames =
            std::clamp<qint64>(ini.ReadInt64(sec, QStringLiteral("Frames"), 0), 0, keys);
        for (qint64 f = 1; f <= frames; ++f) {
            const QString fk = QStringLiteral("Frame") + QString::number(f);
            if (!ini.ValueExists(sec, fk)) continue;
            TVXSetFrame frame;
            frame.Name = ini.ReadText(sec, fk, QString());
            // Ranks count from 0, so a negative one in the file is raised to 0.
            frame.Rank = std::max(0, ini.ReadInteger(sec, fk + QStringLiteral("Rank"), 0));
            frame.Visible = ini.ReadBool(sec, fk + QStringLiteral("Visible"), true);
            const qint64 items =
                std::clamp<qint64>(ini.ReadInt64(sec, fk + QStringLiteral("Items"), 0), 0, keys);
            for (qint64 i = 1; i <= items; ++i) {
                // Item keys extend the frame's key, as in Frame1Item2 for the path and
                // Frame1Item2Rank for its rank.
                const QString ik = fk + QStringLiteral("Item") + QString::number(i);
                if (!ini.ValueExists(sec, ik)) continue;
                frame.Shown.push_back(
                    {ini.ReadText(sec, ik, QString()),
                     std::max(0, ini.ReadInteger(sec, ik + QStringLiteral("Rank"), 0))});
            }
            set.Frames.push_back(std::move(frame));
        }
        sets.push_back(std::move(set));
    }
    return true;
}

// Builds the whole file anew from the list, so a set taken out of the list leaves no section
// behind. Sets, frames and items are numbered from 1, and the key names must stay in step with
// VXReadSets. The result is that of the save.
bool VXWriteSets(const QString& path, const TVXVisSets& sets) {
    TVXIniFile ini;
    ini.WriteInteger(HeadSection, FormatKey, FormatVersion);
    ini.WriteInteger(HeadSection, QStringLiteral("Count"), qint64(sets.size()));
    for (size_t n = 0; n < sets.size(); ++n) {
        const TVXVisSet& set = sets[n];
        const QString sec = SetSection(int(n) + 1);
        ini.WriteText(sec, QStringLiteral("Name"), set.Name);
        ini.WriteInteger(sec, QStringLiteral("Frames"), qint64(set.Frames.size()));
        for (size_t f = 0; f < set.Frames.size(); ++f) {
            const TVXSetFrame& frame = set.Frames[f];
            const QString fk = QStringLiteral("Frame") + QString::number(f + 1);
            ini.WriteText(sec, fk, frame.Name);
            ini.WriteInteger(sec, fk + QStringLiteral("Rank"), frame.Rank);
            ini.WriteBool(sec, fk + QStringLiteral("Visible"), frame.Visible);
            ini.WriteInteger(sec, fk + QStringLiteral("Items"), qint64(frame.Shown.size()));
            for (size_t i = 0; i < frame.Shown.size(); ++i) {
                const QString ik = fk + QStringLiteral("Item") + QString::number(i + 1);
                ini.WriteText(sec, ik, frame.Shown[i].Path);
                ini.WriteInteger(sec, ik + QStringLiteral("Rank"), frame.Shown[i].Rank);
            }
        }
    }
    return ini.SaveToFile(path);
}
