#include "VXProject.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXIniFile.h"
#include "VXPicItems.h"
#include "VXTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

const QString KVT = QStringLiteral("KVT");

QString FrameSection(qint64 n) {
    return QStringLiteral("Frame_") + QString::number(n);
}
QString ItemSection(qint64 m) {
    return QStringLiteral("Item_") + QString::number(m);
}

// Counts beyond the sections present still give default frames and items, but a count in the
// file can never make the reader allocate without bound.
#ifdef VX_FUZZ_PROJECT_SURPLUS
constexpr qint64 SurplusLimit = VX_FUZZ_PROJECT_SURPLUS;
#else
constexpr qint64 SurplusLimit = 10000;
#endif

// Negative and missing counts give 0. With 3 sections in the file, a count of 2000000000 becomes 3
// + 10000 = 10003.
qint64 BoundedCount(const TVXIniFile& ini, const QString& key, qint64 sections) {
    const qint64 n = ini.ReadInteger(KVT, key, 0);
    return std::clamp<qint64>(n, 0, sections + SurplusLimit);
}

// Why a project file could not be read, once the INI layer gave up on it: too many lines, or
// what CheckProjectReadable finds now (a file that grew past the limit), else the file system's
// reason.
[[noreturn]] void ThrowUnreadable(const TVXIniFile& ini, const QString& path) {
    if (ini.ReadNotes().TooLarge) throw EVXError(rsReadError.arg(path) + rsTooManyLines);
    CheckProjectReadable(path);
    throw EVXError(VXReadError(path));
}

// Error lines of faults that many items may share (a count of 10,000 items naming no frame): the
// first of each kind in full, with how many more there were.
class TFaultLines {
public:
    void Add(int kind, const QString& line) {
        for (TFault& f : FFaults)
            if (f.Kind == kind) {
                ++f.More;
                return;
            }
        FFaults.push_back({kind, line, 0});
    }
    void AppendTo(QStringList& errors) const {
        for (const TFault& f : FFaults)
            errors << (f.More > 0 ? f.First + rsMoreOfTheSame.arg(f.More) : f.First);
    }

private:
    struct TFault {
        int Kind;
        QString First;
        qint64 More;
    };
    std::vector<TFault> FFaults;
};
enum { kNoFrame, kUndecoded };

} // namespace

// An empty name stays empty, otherwise an item without a name would get the project folder as its
// path. From /work/proj, "../img/a.png" becomes /work/img/a.png; this is worked out on the text
// alone, so the file need not exist.
QString VXResolveItemName(const QString& name, const QString& projectDir) {
    if (name.isEmpty() || !QDir::isRelativePath(name)) return name;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(projectDir).absoluteFilePath(name)));
}

void CheckProjectReadable(const QString& path) {
    if (!FileExistsW(path)) return;
    QFile file;
    if (!VXOpenRegularFile(file, path)) throw EVXError(VXReadError(path));
    if (file.size() > VXMaxProjectFileBytes)
        throw EVXError(rsReadError.arg(path) + rsFileTooLarge.arg(VXMaxProjectFileBytes >> 20));
}

QStringList ReadProjectFile(TVXFrames& frames, const QString& path, const TVXReadOptions& options) {
    QStringList errors;
    if (!FileExistsW(path)) return errors;
    CheckProjectReadable(path);
    TVXIniFile ini;
    if (!ini.LoadFromFile(path, VXMaxProjectFileBytes)) ThrowUnreadable(ini, path);
    // A file of anything else reads as an empty project: that is said, so that a Save over it is
    // no surprise.
    if (!ini.SectionExists(QStringLiteral("KVT")) && QFileInfo(path).size() > 0)
        errors << rsNotAProjectWarning.arg(path);
    const TVXIniReadNotes& notes = ini.ReadNotes();
    if (notes.DamagedLine > 0)
        errors << rsDamagedTextWarning.arg(path, QString::number(notes.DamagedLine));
    if (notes.CutCount > 0)
        errors << rsValueCutWarning.arg(path, QString::number(notes.CutLine),
                                        QString::number(notes.CutCount),
                                        QString::number(VXMaxIniValueChars));
    const qint64 sections = ini.SectionNames().size();
    const QString dir =
        options.NameDir.isEmpty() ? QFileInfo(path).absolutePath() : options.NameDir;

    const qint64 frameCount = BoundedCount(ini, QStringLiteral("FrameCount"), sections);
    for (qint64 n = 1; n <= frameCount; ++n) {
        auto* frame = new TVXList;
        frames.Add(frame);
        const QString sec = FrameSection(n);
        frame->Name = ini.ReadText(sec, QStringLiteral("Name"), sec);
        frame->Visible = ini.ReadBool(sec, QStringLiteral("Visible"), true);
    }

    const qint64 itemCount = BoundedCount(ini, QStringLiteral("ItemCount"), sections);
    TFaultLines faults;
    for (qint64 m = 1; m <= itemCount; ++m) {
        const QString sec = ItemSection(m);
        const int frameIndex = ini.ReadInteger(sec, QStringLiteral("Frame"), 0);
        if (frameIndex < 0 || frameIndex >= frames.Count()) {
            faults.Add(kNoFrame, rsItemFrameError.arg(path, sec, QString::number(frameIndex)));
            continue;
        }
        auto* item = new TVXItem;
        frames.Frames(frameIndex)->Add(item); // owned from here on, whatever fails below
        const QString name = ini.ReadText(sec, QStringLiteral("Name"), QString());
        item->SetPath(VXResolveItemName(name, dir));
        if (item->Path != name) item->NameAsRead = name;
        item->PosX = ini.ReadInteger(sec, QStringLiteral("PosX"), 0);
        item->PosY = ini.ReadInteger(sec, QStringLiteral("PosY"), 0);
        item->Memo1 = ini.ReadText(sec, QStringLiteral("Memo1"), QString());
        item->Memo2 = ini.ReadText(sec, QStringLiteral("Memo2"), QString());
        item->Memo3 = ini.ReadText(sec, QStringLiteral("Memo3"), QString());
        const bool visible = ini.ReadBool(sec, QStringLiteral("Visible"), false);
        const bool trans = ini.ReadBool(sec, QStringLiteral("Trans"), false);
        // Two different defaults tell a readable value from a missing or unreadable one, whose
        // default is the picture's own colour, known only after the load.
        const TVXColor color = ini.ReadInteger(sec, QStringLiteral("TrColor"), 0);
        const bool hasColor = color == ini.ReadInteger(sec, QStringLiteral("TrColor"), 1);
        if (visible) {
            // The first load keeps what the project says rather than the picture's own values.
            item->Trans = trans;
            item->KeepTrans = true;
            item->KeepTrColor = hasColor;
            if (hasColor) item->TrColor = color;
        }
        if (visible && options.Deferred != nullptr) {
            // Loaded later by LoadDeferredItem (or by the session's workers).
            item->Visible = true;
            options.Deferred->push_back({item, trans, hasColor, color});
            continue;
        }
        item->SetVisible(visible);
        if (visible && !item->Loaded) {
            const QString why = TVXPicture::UndecodedReason(item->Path);
            if (!why.isEmpty()) faults.Add(kUndecoded, rsPictureLoadError.arg(item->Path) + why);
        }
        // The saved transparency overrides what the picture file brought.
        item->SetTrans(trans);
        item->SetTrColor(hasColor ? color : item->OrgTrColor);
    }
    faults.AppendTo(errors);
    return errors;
}

void LoadDeferredItem(const TVXDeferredLoad& load) {
    // The item holds the saved transparency, which its first load keeps.
    load.Item->SetVisible(true);
}

void WriteProjectFile(const TVXFrames& frames, const QString& path) {
    TVXIniFile ini;
    // The save updates the old content; an old file that cannot be read is not overwritten,
    // or its other sections would be lost.
    if (FileExistsW(path) && !ini.LoadFromFile(path, VXMaxProjectFileBytes))
        ThrowUnreadable(ini, path);
    WriteProjectIni(ini, frames, QFileInfo(path).absolutePath());
    if (!ini.SaveToFile(path)) throw EVXError(VXWriteError(path));
}

void WriteProjectIni(TVXIniFile& ini, const TVXFrames& frames, const QString& dir) {
    ini.WriteInteger(KVT, QStringLiteral("FrameCount"), frames.Count());
    // Items are numbered through all frames without a restart. Frames holding 2 and 1 items give
    // Item_1 and Item_2 with "Frame" 0, Item_3 with "Frame" 1, and an "ItemCount" of 3. Stacking
    // order within a frame is carried by this numbering alone.
    qint64 m = 1;
    for (qsizetype i = 0; i < frames.Count(); ++i) {
        const TVXList* frame = frames.Frames(i);
        const QString fsec = FrameSection(i + 1);
        ini.WriteText(fsec, QStringLiteral("Name"), frame->Name);
        ini.WriteBool(fsec, QStringLiteral("Visible"), frame->Visible);
        for (const TVXItem* item : frame->List()) {
            const QString sec = ItemSection(m++);
            // A relative name stays relative while it still names the item's file.
            const bool asRead = !dir.isEmpty() && !item->NameAsRead.isEmpty() &&
                                VXResolveItemName(item->NameAsRead, dir) == item->Path;
            // For "pics/a.png" read from /p, a save into /p keeps the relative name. A save into
            // /q would resolve it to /q/pics/a.png, which is not the item's path, so the whole
            // path is written.
            ini.WriteText(sec, QStringLiteral("Name"), asRead ? item->NameAsRead : item->Path);
            ini.WriteBool(sec, QStringLiteral("Visible"), item->Visible);
            ini.WriteInteger(sec, QStringLiteral("Frame"), i);
            ini.WriteBool(sec, QStringLiteral("Trans"), item->Trans);
            ini.WriteInteger(sec, QStringLiteral("TrColor"), item->TrColor);
            ini.WriteInteger(sec, QStringLiteral("PosX"), item->PosX);
            ini.WriteInteger(sec, QStringLiteral("PosY"), item->PosY);
            ini.WriteText(sec, QStringLiteral("Memo1"), item->Memo1);
            ini.WriteText(sec, QStringLiteral("Memo2"), item->Memo2);
            ini.WriteText(sec, QStringLiteral("Memo3"), item->Memo3);
        }
    }
    ini.WriteInteger(KVT, QStringLiteral("ItemCount"), m - 1);
}
