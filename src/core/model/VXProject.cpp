#include "VXProject.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXIniFile.h"
#include "VXPicItems.h"
#include "VXTextFile.h"

#include <QFile>

#include <algorithm>

namespace {

const QString KVT = QStringLiteral("KVT");

QString FrameSection(qint64 n) { return QStringLiteral("Frame_") + QString::number(n); }
QString ItemSection(qint64 m) { return QStringLiteral("Item_") + QString::number(m); }

// Counts beyond the sections present still give default frames and items, but a count in the
// file can never make the reader allocate without bound.
constexpr qint64 SurplusLimit = 10000;

qint64 BoundedCount(const TVXIniFile& ini, const QString& key, qint64 sections) {
    const qint64 n = ini.ReadInteger(KVT, key, 0);
    return std::clamp<qint64>(n, 0, sections + SurplusLimit);
}

} // namespace


void CheckProjectReadable(const QString& path) {
    if (!FileExistsW(path))
        return;
    QFile file;
    if (!VXOpenRegularFile(file, path)) throw EVXError(VXReadError(path));
    if (file.size() > VXMaxProjectFileBytes)
        throw EVXError(rsReadError.arg(path) + rsFileTooLarge.arg(VXMaxProjectFileBytes >> 20));
}

QStringList ReadProjectFile(TVXFrames& frames, const QString& path,
                            const TVXReadOptions& options) {
    QStringList errors;
    if (!FileExistsW(path))
        return errors;
    CheckProjectReadable(path);
    TVXIniFile ini;
    if (!ini.LoadFromFile(path, VXMaxProjectFileBytes))
        throw EVXError(ini.ReadNotes().TooLarge ? rsReadError.arg(path) + rsTooManyLines
                                                : VXReadError(path));
    const TVXIniReadNotes& notes = ini.ReadNotes();
    if (notes.DamagedLine > 0)
        errors << rsDamagedTextWarning.arg(path, QString::number(notes.DamagedLine));
    if (notes.CutCount > 0)
        errors << rsValueCutWarning.arg(path, QString::number(notes.CutLine),
                                        QString::number(notes.CutCount),
                                        QString::number(VXMaxIniValueChars));
    const qint64 sections = ini.SectionNames().size();

    const qint64 frameCount = BoundedCount(ini, QStringLiteral("FrameCount"), sections);
    for (qint64 n = 1; n <= frameCount; ++n) {
        auto* frame = new TVXList;
        frames.Add(frame);
        const QString sec = FrameSection(n);
        frame->Name = ini.ReadText(sec, QStringLiteral("Name"), sec);
        frame->Visible = ini.ReadBool(sec, QStringLiteral("Visible"), true);
    }

    const qint64 itemCount = BoundedCount(ini, QStringLiteral("ItemCount"), sections);
    for (qint64 m = 1; m <= itemCount; ++m) {
        const QString sec = ItemSection(m);
        const int frameIndex = ini.ReadInteger(sec, QStringLiteral("Frame"), 0);
        if (frameIndex < 0 || frameIndex >= frames.Count()) {
            errors << rsItemFrameError.arg(path, sec, QString::number(frameIndex));
            continue;
        }
        auto* item = new TVXItem;
        frames.Frames(frameIndex)->Add(item); // owned from here on, whatever fails below
        item->SetPath(ini.ReadText(sec, QStringLiteral("Name"), QString()));
        item->PosX = ini.ReadInteger(sec, QStringLiteral("PosX"), 0);
        item->PosY = ini.ReadInteger(sec, QStringLiteral("PosY"), 0);
        item->Memo1 = ini.ReadText(sec, QStringLiteral("Memo1"), QString());
        item->Memo2 = ini.ReadText(sec, QStringLiteral("Memo2"), QString());
        item->Memo3 = ini.ReadText(sec, QStringLiteral("Memo3"), QString());
        const bool visible = ini.ReadBool(sec, QStringLiteral("Visible"), false);
        if (visible && options.Deferred != nullptr) {
            // Loaded later by LoadDeferredItem, which applies the same steps as below.
            TVXDeferredLoad load;
            load.Item = item;
            load.Trans = ini.ReadBool(sec, QStringLiteral("Trans"), false);
            // Two different defaults tell a readable value from a missing or unreadable one,
            // whose default is the picture's own colour, known only after the load.
            load.TrColor = ini.ReadInteger(sec, QStringLiteral("TrColor"), 0);
            load.HasTrColor = load.TrColor == ini.ReadInteger(sec, QStringLiteral("TrColor"), 1);
            item->Visible = true;
            item->SetTrans(load.Trans);
            item->SetTrColor(load.HasTrColor ? load.TrColor : item->OrgTrColor);
            options.Deferred->push_back(load);
            continue;
        }
        item->SetVisible(visible);
        if (visible && !item->Loaded) {
            const QString why = TVXPicture::UndecodedReason(item->Path);
            if (!why.isEmpty()) errors << rsPictureLoadError.arg(item->Path) + why;
        }
        // The saved transparency overrides what the picture file brought.
        item->SetTrans(ini.ReadBool(sec, QStringLiteral("Trans"), false));
        item->SetTrColor(ini.ReadInteger(sec, QStringLiteral("TrColor"), item->OrgTrColor));
    }
    return errors;
}

void LoadDeferredItem(const TVXDeferredLoad& load) {
    TVXItem* item = load.Item;
    item->SetVisible(true);
    item->SetTrans(load.Trans);
    item->SetTrColor(load.HasTrColor ? load.TrColor : item->OrgTrColor);
}

void WriteProjectFile(const TVXFrames& frames, const QString& path) {
    TVXIniFile ini;
    // The save updates the old content; an old file that cannot be read is not overwritten,
    // or its other sections would be lost.
    if (FileExistsW(path) && !ini.LoadFromFile(path, VXMaxProjectFileBytes))
        throw EVXError(ini.ReadNotes().TooLarge ? rsReadError.arg(path) + rsTooManyLines
                                                : VXReadError(path));
    WriteProjectIni(ini, frames);
    if (!ini.SaveToFile(path)) throw EVXError(VXWriteError(path));
}

void WriteProjectIni(TVXIniFile& ini, const TVXFrames& frames) {
    ini.WriteInteger(KVT, QStringLiteral("FrameCount"), frames.Count());
    qint64 m = 1;
    for (qsizetype i = 0; i < frames.Count(); ++i) {
        const TVXList* frame = frames.Frames(i);
        const QString fsec = FrameSection(i + 1);
        ini.WriteText(fsec, QStringLiteral("Name"), frame->Name);
        ini.WriteBool(fsec, QStringLiteral("Visible"), frame->Visible);
        for (const TVXItem* item : frame->List()) {
            const QString sec = ItemSection(m++);
            ini.WriteText(sec, QStringLiteral("Name"), item->Path);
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
