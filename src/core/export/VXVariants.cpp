#include "VXVariants.h"

#include "FileUtilsW.h"
#include "VXBoxScale.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXExportRead.h"
#include "VXIniFile.h"
#include "VXPicFormats.h"
#include "VXPicItems.h"
#include "VXPipeline.h"
#include "VXPixelBuffers.h"
#include "VXPngWriter.h"
#include "VXPngWriterStrips.h"
#include "VXSets.h"
#include "VXSetsTexts.h"
#include "VXTextFile.h"
#include "VXVariantTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

TVXFrameRole VXFrameRole(const QString& frameName) {
    if (frameName.startsWith(QLatin1Char('*'))) return TVXFrameRole::Choice;
    if (frameName.startsWith(QLatin1Char('!'))) return TVXFrameRole::Always;
    return TVXFrameRole::Plain;
}

QString VXFrameLabel(const QString& frameName) {
    return VXFrameRole(frameName) == TVXFrameRole::Plain ? frameName : frameName.mid(1).trimmed();
}

namespace {

// VX_VARIANT_PHASES=1: each phase's time and the resident memory then (now and at its peak) on
// stderr, to see where a set's time and memory go.
void Phase(const char* what) {
    static const bool on = qEnvironmentVariableIsSet("VX_VARIANT_PHASES");
    if (!on) return;
    static const auto start = std::chrono::steady_clock::now();
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray rss, hwm;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) rss = line.mid(6).trimmed();
            if (line.startsWith("VmHWM:")) hwm = line.mid(6).trimmed();
        }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    fprintf(stderr, "%8.1f ms  %-14s rss %s  peak %s\n", ms, what, rss.constData(),
            hwm.constData());
}

// ---------------------------------------------------------------------------- the set

struct TChoice {
    TVXItem* Item = nullptr; // null: the choice that draws nothing
    QString Stem;            // in names and data
};

struct TGroup {
    QString Label;
    std::vector<TChoice> Choices;
    qint64 Stride = 1; // variants of the groups after this one
};

// One place in the stack, bottom first: a picture every variant draws, a group's choice, or
// (saved sets) a picture some variants draw.
struct TSlot {
    TVXItem* Fixed = nullptr;
    int Group = -1;
    std::vector<char> Shown; // not empty: Fixed is drawn by variant v when Shown[v]
};

struct TFrameOf {
    const TVXList* Frame = nullptr;
};

constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();
constexpr int MaxDecoders = 6;

TVXExportRect RectOf(const TVXItem& item) {
    return {item.PosX, item.PosY, qint64(item.PosX) + item.Picture.Width(),
            qint64(item.PosY) + item.Picture.Height()};
}

bool Intersects(const TVXExportRect& a, const TVXExportRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A hidden item was read without what its first load keeps; the saved values apply to it as to
// a shown one, so that a variant draws what the project would with that item shown. Only whether
// "TrColor" is there cannot be seen in the item, so that is read again from the file.
QSet<const TVXItem*> ItemsWithSavedColour(const QString& projectPath, const TVXFrames& frames) {
    QSet<const TVXItem*> with;
    TVXIniFile ini;
    if (!ini.LoadFromFile(projectPath, VXMaxProjectFileBytes)) return with;
    const qint64 sections = ini.SectionNames().size();
    const qint64 count =
        std::clamp<qint64>(ini.ReadInteger(QStringLiteral("KVT"), QStringLiteral("ItemCount"), 0),
                           0, sections + 10000);
    std::vector<qsizetype> next(size_t(frames.Count()), 0);
    for (qint64 m = 1; m <= count; ++m) {
        const QString sec = QStringLiteral("Item_") + QString::number(m);
        const int f = ini.ReadInteger(sec, QStringLiteral("Frame"), 0);
        if (f < 0 || f >= frames.Count()) continue;
        const TVXList* frame = frames.Frames(f);
        const qsizetype i = next[size_t(f)]++;
        if (i >= frame->Count()) return with; // not the file that was read
        const QString key = QStringLiteral("TrColor");
        if (ini.ReadInteger(sec, key, 0) == ini.ReadInteger(sec, key, 1))
            with.insert(frame->Items(i));
    }
    return with;
}

// ---------------------------------------------------------------------------- names

// Characters that some common file system refuses in a name; replaced by "_".
bool BadNameChar(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"<>:\"\\|?*").contains(c);
}

QString SafeValue(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (BadNameChar(c) || c == QLatin1Char('/')) c = QLatin1Char('_');
    if (out == QLatin1String(".") || out == QLatin1String("..")) out.fill(QLatin1Char('_'));
    return out;
}

struct TToken {
    enum TKind { Text, Project, Choices, Choice, Number, Set } Kind = Text;
    QString Value; // Text: the text; Choice: the group's name
    int Group = -1;
    int Width = 0; // Number: zero-padded to this many digits
};

std::vector<TToken> ParseTemplate(const QString& text, const std::vector<TGroup>& groups,
                                  bool sets) {
    auto bad = [&](const QString& why) { throw EVXError(rsVariantTemplateBad.arg(text, why)); };
    std::vector<TToken> tokens;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) tokens.push_back({TToken::Text, literal});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('{')) {
            literal += c == QLatin1Char('/') || !BadNameChar(c) ? c : QLatin1Char('_');
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char('}'), i + 1);
        if (end < 0) bad(rsVariantUnclosed);
        const QString body = text.mid(i + 1, end - i - 1);
        i = end;
        flush();
        static const QRegularExpression number(QStringLiteral("^n(?::([0-9]{1,2}))?$"));
        if (body == QLatin1String("project")) {
            tokens.push_back({TToken::Project});
        } else if (body == QLatin1String("set")) {
            if (!sets) bad(rsVariantTokenNeedsSets);
            tokens.push_back({TToken::Set});
        } else if (sets && (body == QLatin1String("choices") ||
                            body.startsWith(QLatin1String("choice:")))) {
            bad(rsVariantTokenNotForSets.arg(body));
        } else if (body == QLatin1String("choices")) {
            tokens.push_back({TToken::Choices});
        } else if (body.startsWith(QLatin1String("choice:"))) {
            const QString label = body.mid(7);
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const TGroup& g) { return g.Label == label; });
            if (it == groups.end()) bad(rsVariantUnknownGroup.arg(label));
            tokens.push_back({TToken::Choice, label, int(it - groups.begin())});
        } else if (const QRegularExpressionMatch m = number.match(body); m.hasMatch()) {
            tokens.push_back({TToken::Number, {}, -1, m.captured(1).toInt()});
        } else {
            bad(rsVariantUnknownToken.arg(body));
        }
    }
    flush();
    return tokens;
}

// ---------------------------------------------------------------------------- one file's layout

struct TFileRect {
    qint64 X = 0, Y = 0, W = 0, H = 0; // in output pixels, from the (scaled) project origin
};

// Non-transparent bounds of a premultiplied image; empty when all of it is transparent.
QRect AlphaBounds(const QImage& image) {
    const int w = image.width(), h = image.height();
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x0 = 0;
        while (x0 < w && (row[x0] >> 24) == 0)
            ++x0;
        if (x0 == w) continue;
        int x1 = w - 1;
        while ((row[x1] >> 24) == 0)
            --x1;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    return top < 0 ? QRect() : QRect(left, top, right - left + 1, bottom - top + 1);
}

// ---------------------------------------------------------------------------- the export

class TVariantJob {
public:
    TVariantJob(const QString& projectPath, const TVXVariantOptions& options,
                const TVXExportWarning& warn)
        : FProject(projectPath), FOptions(options), FWarn(warn) {}

    TVXVariantResult Run();

private:
    void BuildSet();
    void BuildSavedSets();
    qint64 CountVariants() const;
    int ChoiceOf(qint64 index, const TGroup& group) const {
        return int((index / group.Stride) % qint64(group.Choices.size()));
    }
    TVXItem* ItemAt(const TSlot& slot, qint64 index) const {
        if (slot.Group < 0)
            return slot.Shown.empty() || slot.Shown[size_t(index)] ? slot.Fixed : nullptr;
        const TGroup& g = FGroups[size_t(slot.Group)];
        return g.Choices[size_t(ChoiceOf(index, g))].Item;
    }
    QString NameOf(qint64 index, const std::vector<TToken>& tokens) const;
    void CheckNames();
    void LoadPictures(QStringList& warnings);
    void DrawBase(const TVXExportRect& canvas);
    TVXExportRect WorkingCanvas(bool provisional) const;
    void WriteAll();
    bool StripsServe() const;
    void WriteAllStrips();
    void WriteData();
    QJsonArray ItemsJson(qint64 index, const TVXExportRect& area) const;
    QImage NewCanvas(const TVXExportRect& canvas) const;
    [[noreturn]] void Fail(const QString& path, const QString& why) const {
        throw EVXError(rsExportError.arg(path) + why);
    }

    QString FProject;
    TVXVariantOptions FOptions;
    TVXExportWarning FWarn;

    TVXFrames FFrames;
    std::vector<TVXDeferredLoad> FDeferred;
    QHash<const TVXItem*, const TVXList*> FFrameOf;
    std::vector<TGroup> FGroups;
    std::vector<TSlot> FSlots;
    size_t FFirstVarying = 0; // slots below it make the base, drawn once
    qint64 FCount = 0;
    QStringList FNames;    // relative to the output folder, by variant
    QStringList FSetNames; // Sets: the set of each variant
    QString FOutDir;

    TVXExportRect FCanvas; // the working canvas, in project pixels
    QImage FBase;          // the slots below FFirstVarying on it
    std::vector<TVXExportRect> FBaseRects;
    double FScaleX = 1, FScaleY = 1;
    int FOutW = 0, FOutH = 0; // the working canvas scaled
    std::vector<TFileRect> FFiles;
    int FWorkers = 1;
    QHash<const TVXItem*, TVXExportRect> FRects; // of every picture that draws
    QJsonObject FData;
    QSet<const TVXItem*> FWarned;
};

void TVariantJob::BuildSet() {
    if (FOptions.Sets) return BuildSavedSets();
    VXReadProjectForExport(FProject, QString(), FFrames, FDeferred, FWarn);
    const QSet<const TVXItem*> withColour = ItemsWithSavedColour(FProject, FFrames);
    for (qsizetype f = 0; f < FFrames.Count(); ++f) {
        TVXList* frame = FFrames.Frames(f);
        const TVXFrameRole role = VXFrameRole(frame->Name);
        if (!frame->Visible && role != TVXFrameRole::Always) continue;
        for (qsizetype i = 0; i < frame->Count(); ++i)
            FFrameOf.insert(frame->Items(i), frame);
        if (role != TVXFrameRole::Choice) {
            for (qsizetype i = 0; i < frame->Count(); ++i)
                if (frame->Items(i)->Visible) FSlots.push_back({frame->Items(i), -1});
            continue;
        }
        TGroup group;
        group.Label = VXFrameLabel(frame->Name);
        for (qsizetype i = 0; i < frame->Count(); ++i) {
            TVXItem* item = frame->Items(i);
            if (!item->Visible) {
                // Drawn as the project would draw it shown: with its saved transparency.
                item->Visible = true;
                item->KeepTrans = true;
                item->KeepTrColor = withColour.contains(item);
                FDeferred.push_back({item, item->Trans, item->KeepTrColor, item->TrColor});
            }
            group.Choices.push_back({item, QFileInfo(item->Path).completeBaseName()});
        }
        if (FOptions.AllowNone) group.Choices.push_back({nullptr, VXNoneChoice});
        if (group.Choices.empty()) continue; // an empty group varies nothing
        FSlots.push_back({nullptr, int(FGroups.size())});
        FGroups.push_back(std::move(group));
    }
    // The first group spans the most variants, so that files of one choice of it come together.
    qint64 stride = 1;
    for (auto it = FGroups.rbegin(); it != FGroups.rend(); ++it) {
        it->Stride = stride;
        stride = stride > Unbounded / qint64(it->Choices.size())
                     ? Unbounded
                     : stride * qint64(it->Choices.size());
    }
    FCount = stride;
    FFirstVarying = FSlots.size();
    for (size_t s = 0; s < FSlots.size(); ++s)
        if (FSlots[s].Group >= 0 && FGroups[size_t(FSlots[s].Group)].Choices.size() > 1) {
            FFirstVarying = s;
            break;
        }
}

// Every saved set is one variant: the union of what the sets draw, in the stack's order, each
// picture drawn by the sets that show it.
void TVariantJob::BuildSavedSets() {
    VXReadProjectForExport(FProject, QString(), FFrames, FDeferred, FWarn);
    const QString sidecar = VXSetsPath(FProject);
    TVXVisSets sets;
    QString why;
    if (!VXReadSets(sidecar, sets, why))
        throw EVXError(rsVariantSetsBad.arg(sidecar, why == rsSetsNotSets ? rsVariantSetsNotSets
                                                     : why == rsSetsUnreadable
                                                         ? rsVariantSetsUnreadable
                                                         : why));
    if (sets.empty()) throw EVXError(rsVariantNoSets.arg(sidecar));
    FCount = qint64(sets.size());
    const QString projectDir = QFileInfo(FProject).absolutePath();
    QHash<const TVXItem*, std::vector<char>> shown;
    for (size_t v = 0; v < sets.size(); ++v) {
        FSetNames << sets[v].Name;
        for (TVXItem* item : VXSetDrawList(FFrames, VXPlanSet(FFrames, projectDir, sets[v]))) {
            std::vector<char>& by = shown[item];
            by.resize(sets.size());
            by[v] = 1;
        }
    }
    const QSet<const TVXItem*> withColour = ItemsWithSavedColour(FProject, FFrames);
    for (qsizetype f = 0; f < FFrames.Count(); ++f) {
        TVXList* frame = FFrames.Frames(f);
        for (qsizetype i = 0; i < frame->Count(); ++i) {
            TVXItem* item = frame->Items(i);
            const auto it = shown.constFind(item);
            if (it == shown.cend()) continue;
            FFrameOf.insert(item, frame);
            if (!item->Visible) {
                // Drawn as the project would draw it shown: with its saved transparency.
                item->Visible = true;
                item->KeepTrans = true;
                item->KeepTrColor = withColour.contains(item);
                FDeferred.push_back({item, item->Trans, item->KeepTrColor, item->TrColor});
            }
            TSlot slot{item, -1, {}};
            if (std::find(it->begin(), it->end(), 0) != it->end()) slot.Shown = *it;
            FSlots.push_back(std::move(slot));
        }
    }
    FFirstVarying = FSlots.size();
    for (size_t s = 0; s < FSlots.size(); ++s)
        if (!FSlots[s].Shown.empty()) {
            FFirstVarying = s;
            break;
        }
}

QString TVariantJob::NameOf(qint64 index, const std::vector<TToken>& tokens) const {
    QString name;
    for (const TToken& t : tokens) {
        switch (t.Kind) {
        case TToken::Text:
            name += t.Value;
            break;
        case TToken::Project:
            name += SafeValue(QFileInfo(FProject).completeBaseName());
            break;
        case TToken::Choices:
            for (size_t g = 0; g < FGroups.size(); ++g) {
                if (g > 0) name += QLatin1Char('_');
                name += SafeValue(FGroups[g].Label) + QLatin1Char('-') +
                        SafeValue(FGroups[g].Choices[size_t(ChoiceOf(index, FGroups[g]))].Stem);
            }
            break;
        case TToken::Choice: {
            const TGroup& g = FGroups[size_t(t.Group)];
            name += SafeValue(g.Choices[size_t(ChoiceOf(index, g))].Stem);
            break;
        }
        case TToken::Number:
            name += QStringLiteral("%1").arg(index + 1, t.Width, 10, QLatin1Char('0'));
            break;
        case TToken::Set:
            name += SafeValue(FSetNames.value(qsizetype(index)));
            break;
        }
    }
    return name;
}

void TVariantJob::CheckNames() {
    const std::vector<TToken> tokens = ParseTemplate(FOptions.NameTemplate, FGroups, FOptions.Sets);
    FOutDir = QDir::cleanPath(QDir::current().absoluteFilePath(FOptions.OutDir));
    QHash<QString, qint64> seen; // case folded: the set may be copied to a system that folds
    QSet<QString> folders;
    FNames.reserve(qsizetype(FCount));
    for (qint64 v = 0; v < FCount; ++v) {
        QString name = NameOf(v, tokens);
        if (!name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            name += QLatin1String(".png");
        const QStringList parts = name.split(QLatin1Char('/'));
        for (const QString& part : parts)
            if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
                throw EVXError(rsVariantNameOutside.arg(name));
        for (const QString& part : parts)
            if (part.toUtf8().size() > 255) throw EVXError(rsVariantNameTooLong.arg(name));
        const QString key = name.toCaseFolded();
        if (seen.contains(key)) throw EVXError(rsVariantNameClash.arg(name));
        seen.insert(key, v);
        for (qsizetype p = 1; p < parts.size(); ++p)
            folders.insert(QStringList(parts.mid(0, p)).join(QLatin1Char('/')).toCaseFolded());
        FNames << name;
    }
    for (const QString& folder : folders)
        if (seen.contains(folder)) throw EVXError(rsVariantNameClash.arg(folder));
    if (!FOptions.DataPath.isEmpty()) {
        const QString data = QDir::cleanPath(QDir::current().absoluteFilePath(FOptions.DataPath));
        if (data.startsWith(FOutDir + QLatin1Char('/')) &&
            seen.contains(data.mid(FOutDir.size() + 1).toCaseFolded()))
            throw EVXError(rsVariantDataIsOutput.arg(FOptions.DataPath));
    }
    // What already stands below the folder must not lead out of it either (a link).
    const QFileInfo out(FOutDir);
    if (out.exists() && !out.isDir()) throw EVXError(rsVariantOutDirBad.arg(FOutDir) + rsNotAFile);
    const QString root = out.exists() ? out.canonicalFilePath() : QString();
    QHash<QString, bool> inside;
    for (const QString& name : std::as_const(FNames)) {
        const QStringList parts = name.split(QLatin1Char('/'));
        for (qsizetype p = 1; p <= parts.size(); ++p) {
            const QString rel = QStringList(parts.mid(0, p)).join(QLatin1Char('/'));
            auto it = inside.constFind(rel);
            if (it == inside.cend()) {
                const QFileInfo fi(FOutDir + QLatin1Char('/') + rel);
                const QString c = fi.canonicalFilePath();
                it = inside.insert(rel, (!fi.exists() && !fi.isSymLink()) ||
                                            (!root.isEmpty() && !c.isEmpty() &&
                                             c.startsWith(root + QLatin1Char('/'))));
            }
            if (!*it) throw EVXError(rsVariantNameOutside.arg(name));
        }
    }
}

// Each file decoded once for all its items, on every processor; a picture that fails is left out
// of every variant with one warning.
void TVariantJob::LoadPictures(QStringList& warnings) {
    QHash<const TVXItem*, const TVXDeferredLoad*> deferred;
    for (const TVXDeferredLoad& d : FDeferred)
        deferred.insert(d.Item, &d);
    QHash<QString, std::vector<TVXItem*>> byPath;
    QStringList paths;
    for (size_t s = FFirstVarying; s < FSlots.size(); ++s) {
        std::vector<TVXItem*> items;
        if (FSlots[s].Group < 0)
            items.push_back(FSlots[s].Fixed);
        else
            for (const TChoice& c : FGroups[size_t(FSlots[s].Group)].Choices)
                if (c.Item) items.push_back(c.Item);
        for (TVXItem* item : items) {
            if (!deferred.contains(item)) continue; // already in memory
            auto& list = byPath[item->Path];
            if (list.empty()) paths << item->Path;
            list.push_back(item);
        }
    }
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i; (i = next++) < paths.size();) {
            const std::vector<TVXItem*>& items = byPath[paths[i]];
            const bool onlyAlpha = std::all_of(items.begin(), items.end(),
                                               [](const TVXItem* it) { return it->Trans; });
            TVXPicSourcePtr source;
            try {
                if (FileExistsW(paths[i]))
                    source = TVXPicture::Decode(paths[i], nullptr, onlyAlpha);
                for (TVXItem* item : items) {
                    item->Pending = false;
                    if (!source || !item->ApplyPicture(source)) item->FailPicture();
                }
            } catch (...) { // out of memory: left out
                for (TVXItem* item : items)
                    item->FailPicture();
            }
        }
    };
    // Each decoder holds its picture and its buffers while it works: a few at once keep the peak
    // near what the set keeps anyway (six, beside the base's drawing, were faster than four on
    // 15 processors and as fast as eight).
    const int threads = std::clamp<int>(std::min(QThread::idealThreadCount(), MaxDecoders), 1,
                                        int(std::max<qsizetype>(paths.size(), 1)));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (const QString& path : std::as_const(paths))
        for (TVXItem* item : byPath[path])
            if (item->Picture.IsEmpty() && FWarn) {
                warnings << rsExportLeftOut.arg(item->Path) + TVXPicture::FailReason(item->Path);
                break;
            }
}

TVXExportRect TVariantJob::WorkingCanvas(bool provisional) const {
    // Provisional: the sizes of pictures not decoded yet from their files' headers.
    std::vector<TVXExportRect> rects;
    auto add = [&](const TVXItem* item) {
        if (item == nullptr) return;
        if (!item->Picture.IsEmpty()) {
            rects.push_back(RectOf(*item));
            return;
        }
        if (!provisional) return;
        const QSize size = VXProbePictureSize(item->Path);
        if (size.isValid() && TVXPicture::SizeAllowed(size.width(), size.height()))
            rects.push_back({item->PosX, item->PosY, qint64(item->PosX) + size.width(),
                             qint64(item->PosY) + size.height()});
    };
    if (provisional) {
        for (size_t s = 0; s < FFirstVarying; ++s)
            add(ItemAt(FSlots[s], 0));
    } else {
        rects = FBaseRects;
    }
    for (size_t s = FFirstVarying; s < FSlots.size(); ++s) {
        if (FSlots[s].Group < 0)
            add(FSlots[s].Fixed);
        else
            for (const TChoice& c : FGroups[size_t(FSlots[s].Group)].Choices)
                add(c.Item);
    }
    TVXExportOptions rule;
    rule.Canvas =
        FOptions.Trim == TVXTrimMode::None ? TVXCanvasMode::Origin : TVXCanvasMode::Bounds;
    return ExportCanvasRect(rule, rects);
}

QImage TVariantJob::NewCanvas(const TVXExportRect& canvas) const {
    QImage image(int(canvas.Width()), int(canvas.Height()),
                 FOptions.Background ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw EVXError(rsCanvasNoMemory.arg(canvas.Width()).arg(canvas.Height()));
    const QRgb bg = FOptions.Background.value_or(0);
    image.fill(FOptions.Background ? qRgb(qRed(bg), qGreen(bg), qBlue(bg)) : QRgb(0));
    return image;
}

// What lies below the lowest group that varies, drawn once, one picture at a time as the plain
// export draws it.
void TVariantJob::DrawBase(const TVXExportRect& canvas) {
    QHash<const TVXItem*, const TVXDeferredLoad*> deferred;
    for (const TVXDeferredLoad& d : FDeferred)
        deferred.insert(d.Item, &d);
    std::vector<TVXItem*> items;
    for (size_t s = 0; s < FFirstVarying; ++s)
        if (TVXItem* item = ItemAt(FSlots[s], 0)) items.push_back(item);
    FBase = NewCanvas(canvas);
    FBaseRects.clear();
    QPainter painter(&FBase);
    auto load = [&](size_t i) {
        TVXItem& item = *items[i];
        if (!deferred.contains(&item) || !item.Picture.IsEmpty()) return;
        try {
            // As the plain export loads it: a PNG drawn with its alpha comes premultiplied
            // alone, not with the straight copy beside it that nothing here draws.
            item.Visible = true;
            item.Pending = false;
            if (!FileExistsW(item.Path)) return;
            TVXPicSourcePtr source = TVXPicture::Decode(item.Path, nullptr, item.Trans);
            if (!source || !item.ApplyPicture(std::move(source))) item.FailPicture();
        } catch (...) {
            item.Picture.Release();
        }
    };
    auto use = [&](size_t i) {
        TVXItem& item = *items[i];
        if (i == 0) load(0);
        if (item.Picture.IsEmpty()) {
            if (FWarn && !FWarned.contains(&item)) {
                FWarn(rsExportLeftOut.arg(item.Path) + TVXPicture::FailReason(item.Path));
                FWarned.insert(&item);
            }
            return;
        }
        const TVXExportRect r = RectOf(item);
        FBaseRects.push_back(r);
        FRects.insert(&item, r);
        if (Intersects(r, canvas))
            item.Picture.DrawTo(painter, int(item.PosX - canvas.Left), int(item.PosY - canvas.Top));
        if (deferred.contains(&item)) item.Picture.Release();
    };
    // The first picture, which the drawing waits for anyway, is decoded on this thread: freed
    // after it is drawn, its memory (a body's, the largest) can then go back to the system at
    // once, where a decoder thread's heap would keep it at its top.
    VXRunPipeline(
        items.size(), std::clamp(QThread::idealThreadCount(), 1, 4),
        [&](size_t i) {
            if (i > 0) load(i);
        },
        use);
}

TVXVariantResult TVariantJob::Run() {
    BuildSet();
    if (FCount > FOptions.Max)
        throw EVXError(rsVariantsTooMany
                           .arg(FCount == Unbounded ? QStringLiteral("%1+").arg(Unbounded)
                                                    : QString::number(FCount))
                           .arg(FOptions.Max));
    CheckNames();
    TVXVariantResult result;
    result.Count = FCount;
    if (FOptions.DryRun) {
        result.Names = FNames.mid(0, VXDryRunNames);
        return result;
    }

    // The data file is opened first, so that one that cannot be written costs no work; like
    // every picture it replaces its file only once complete.
    for (const QString& name : std::as_const(FNames)) {
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        const QString dir = slash > 0 ? FOutDir + QLatin1Char('/') + name.left(slash) : FOutDir;
        if (!QDir().mkpath(dir)) throw EVXError(rsVariantOutDirBad.arg(dir));
    }
    std::optional<QSaveFile> data;
    if (!FOptions.DataPath.isEmpty()) {
        data.emplace(FOptions.DataPath);
        if (!data->open(QIODevice::WriteOnly)) throw EVXError(VXWriteError(FOptions.DataPath));
    }

    const TVXExportRect provisional = WorkingCanvas(true);
    if (provisional.IsEmpty()) Fail(FOutDir, rsNothingVisible);
    if (const QString why = CheckCanvasSize(provisional); !why.isEmpty()) Fail(FOutDir, why);
    Phase("start");
    QStringList loadWarnings;
    {
        // The buffers of the base's pictures go to the groups' pictures, and each decodes in
        // its own buffer rather than in a scratch block as large beside it.
        const TVXBufferReuse reuse(size_t(64) << 20);
        // The groups' pictures are decoded while the base is drawn (most of which is decoding
        // one large picture on one thread): the two touch different items, and the memory
        // both take stays below what making the files takes.
        std::exception_ptr loadFailed;
        std::thread loader([&] {
            try {
                LoadPictures(loadWarnings);
            } catch (...) {
                loadFailed = std::current_exception();
            }
        });
        try {
            DrawBase(provisional);
        } catch (...) {
            loader.join();
            throw;
        }
        Phase("base");
        loader.join();
        Phase("parts");
        if (loadFailed) std::rethrow_exception(loadFailed);
    }
    // What the base's drawing freed (the body's buffer above all) goes back to the system
    // rather than staying in the decoders' heaps while the files are made.
    VXGiveBackFreeMemory();
    Phase("trimmed");
    if (FWarn)
        for (const QString& w : std::as_const(loadWarnings))
            FWarn(w);
    FCanvas = WorkingCanvas(false);
    if (FCanvas.IsEmpty()) Fail(FOutDir, rsNothingVisible);
    if (FCanvas != provisional) {
        // A decoder disagreed with a file's header: composing is per pixel, so a part of the
        // larger canvas is the smaller one's; a larger one is drawn again.
        if (provisional.Contains(FCanvas))
            FBase =
                FBase.copy(int(FCanvas.Left - provisional.Left), int(FCanvas.Top - provisional.Top),
                           int(FCanvas.Width()), int(FCanvas.Height()));
        else if (const QString why = CheckCanvasSize(FCanvas); !why.isEmpty())
            Fail(FOutDir, why);
        else
            DrawBase(FCanvas);
        if (FBase.isNull())
            Fail(FOutDir, rsCanvasNoMemory.arg(FCanvas.Width()).arg(FCanvas.Height()));
    }
    for (size_t s = FFirstVarying; s < FSlots.size(); ++s) {
        const TSlot& slot = FSlots[s];
        if (slot.Group < 0) {
            if (!slot.Fixed->Picture.IsEmpty()) FRects.insert(slot.Fixed, RectOf(*slot.Fixed));
            continue;
        }
        for (const TChoice& c : FGroups[size_t(slot.Group)].Choices)
            if (c.Item && !c.Item->Picture.IsEmpty()) FRects.insert(c.Item, RectOf(*c.Item));
    }

    const double w = double(FCanvas.Width()), h = double(FCanvas.Height());
    double f = std::clamp(FOptions.Scale, 0.0, 1.0);
    if (FOptions.FitWidth > 0 && FOptions.FitHeight > 0)
        f = std::min({1.0, FOptions.FitWidth / w, FOptions.FitHeight / h});
    FOutW = int(std::clamp<qint64>(std::llround(w * f), 1, FCanvas.Width()));
    FOutH = int(std::clamp<qint64>(std::llround(h * f), 1, FCanvas.Height()));
    if (FOptions.FitWidth > 0 && FOptions.FitHeight > 0) {
        FOutW = int(std::min<qint64>(FOutW, FOptions.FitWidth));
        FOutH = int(std::min<qint64>(FOutH, FOptions.FitHeight));
    }
    FScaleX = FOutW / w;
    FScaleY = FOutH / h;

    if (StripsServe())
        WriteAllStrips();
    else
        WriteAll();
    Phase("files");
    if (FOptions.Cancel && *FOptions.Cancel) {
        result.Cancelled = true;
        for (qint64 v = 0; v < FCount; ++v)
            if (FFiles[size_t(v)].W > 0) result.Names << FNames[qsizetype(v)];
        result.Workers = FWorkers;
        return result;
    }
    if (data) {
        WriteData();
        const QByteArray json = QJsonDocument(FData).toJson(QJsonDocument::Indented);
        if (data->write(json) != json.size() || !VXCommitSaveFile(*data))
            throw EVXError(VXWriteError(FOptions.DataPath));
    }
    result.Names = FNames;
    result.Workers = FWorkers;
    return result;
}

namespace {

// What the workers of one set share: the next file to make, the files written, and the first
// failure, which like the caller's Cancel stops every worker before its next file.
class TVariantRun {
public:
    explicit TVariantRun(const std::atomic<bool>* cancel) : FCancel(cancel) {}

    std::atomic<qint64> Next{0}, Written{0};

    bool Stopped() const { return FFailed || (FCancel && *FCancel); }
    void Fail(const QString& why) {
        std::lock_guard g(FLock);
        if (FError.isEmpty()) FError = why;
        FFailed = true;
    }
    // A file that could not be written: noted for the error lines, and the run's failure.
    void FailFile(const QString& path, const QString& why) {
        VXNoteWriteFailure(path, why);
        Fail(rsExportError.arg(path) + VXWriteFailReason(path));
    }
    // Runs work(0 .. workers - 1), this thread taking 0. What a worker throws is the run's
    // failure; anything but an EVXError is a shortage of memory, told as noMemory.
    void Run(int workers, const std::function<void(int)>& work, const QString& noMemory) {
        auto guarded = [&](int t) {
            try {
                work(t);
            } catch (const EVXError& e) {
                Fail(e.Message);
            } catch (...) {
                Fail(noMemory);
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < workers; ++t)
            pool.emplace_back(guarded, t);
        guarded(0);
        for (std::thread& t : pool)
            t.join();
    }
    void ThrowIfFailed() const {
        if (FFailed) throw EVXError(FError);
    }

private:
    const std::atomic<bool>* FCancel;
    std::atomic<bool> FFailed{false};
    std::mutex FLock;
    QString FError;
};

} // namespace

void TVariantJob::WriteAll() {
    const bool scaled = FOutW != FCanvas.Width() || FOutH != FCanvas.Height();
    // Memory: the decoded pictures and the base stay for the whole set; each worker adds a canvas
    // (its scaled copy) and the writer's buffers. The workers may take as much as stays, at least
    // 64 MiB (bench_variants with --trim each: 132 / 87 MiB of a plain export on 24 variants,
    // 208 / 91 MiB on 240, where four workers take about 85 MiB).
    qint64 kept = FBase.sizeInBytes();
    QSet<const TVXPicSource*> sources;
    for (auto it = FRects.cbegin(); it != FRects.cend(); ++it) {
        const TVXPicSourcePtr& src = it.key()->Picture.Source();
        if (src && !sources.contains(src.get())) {
            sources.insert(src.get());
            kept += src->Cost.Bytes();
        }
    }
    const qint64 perWorker =
        FBase.sizeInBytes() + (scaled ? qint64(FOutW) * FOutH * 4 : 0) + (qint64(8) << 20);
    const qint64 budget = std::max<qint64>(kept, qint64(64) << 20);
    FWorkers = FOptions.Threads > 0
                   ? FOptions.Threads
                   : int(std::clamp<qint64>(budget / perWorker, 1, QThread::idealThreadCount()));
    FWorkers = int(std::clamp<qint64>(FWorkers, 1, FCount));
    FFiles.assign(size_t(FCount), {});
    // The workers share the processors with the writers' threads.
    const int writerThreads = std::max(1, QThread::idealThreadCount() / FWorkers);

    TVariantRun run(FOptions.Cancel);
    // Made here, where the memory that drawing the base took is free to be used again.
    std::vector<QImage> canvases(static_cast<size_t>(FWorkers));
    for (QImage& c : canvases) {
        c = QImage(FBase.size(), FBase.format());
        if (c.isNull())
            throw EVXError(rsExportError.arg(FOutDir) +
                           rsCanvasNoMemory.arg(FCanvas.Width()).arg(FCanvas.Height()));
    }
    auto work = [&](int worker) {
        QImage& canvas = canvases[size_t(worker)];
        QImage small;
        for (qint64 v; !run.Stopped() && (v = run.Next++) < FCount;) {
            std::memcpy(canvas.bits(), FBase.constBits(), size_t(FBase.sizeInBytes()));
            std::vector<TVXExportRect> drawn = FBaseRects;
            {
                QPainter painter(&canvas);
                for (size_t s = FFirstVarying; s < FSlots.size(); ++s) {
                    const TVXItem* item = ItemAt(FSlots[s], v);
                    if (item == nullptr || item->Picture.IsEmpty()) continue;
                    const TVXExportRect r = RectOf(*item);
                    drawn.push_back(r);
                    if (Intersects(r, FCanvas))
                        item->Picture.DrawTo(painter, int(r.Left - FCanvas.Left),
                                             int(r.Top - FCanvas.Top));
                }
            }
            const QImage* image = &canvas;
            if (scaled) {
                if (!VXBoxScale(canvas, FOutW, FOutH, small))
                    return run.Fail(rsExportError.arg(FOutDir) +
                                    rsCanvasNoMemory.arg(FOutW).arg(FOutH));
                image = &small;
            }
            QRect part(0, 0, image->width(), image->height());
            if (FOptions.Trim != TVXTrimMode::Union) {
                if (FOptions.Trim == TVXTrimMode::Each && !FOptions.Background) {
                    part = AlphaBounds(*image);
                } else {
                    TVXExportOptions rule;
                    rule.Canvas = FOptions.Trim == TVXTrimMode::None ? TVXCanvasMode::Origin
                                                                     : TVXCanvasMode::Bounds;
                    const TVXExportRect r = ExportCanvasRect(rule, drawn);
                    const int x0 = int(std::floor((r.Left - FCanvas.Left) * FScaleX));
                    const int y0 = int(std::floor((r.Top - FCanvas.Top) * FScaleY));
                    const int x1 = int(std::ceil((r.Right - FCanvas.Left) * FScaleX));
                    const int y1 = int(std::ceil((r.Bottom - FCanvas.Top) * FScaleY));
                    part = r.IsEmpty() ? QRect()
                                       : QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1))
                                             .intersected(image->rect());
                }
                if (part.isEmpty()) part = QRect(0, 0, 1, 1); // draws nothing: one clear pixel
            }
            const QImage view(image->constBits() + qsizetype(part.top()) * image->bytesPerLine() +
                                  qsizetype(part.left()) * 4,
                              part.width(), part.height(), image->bytesPerLine(), image->format());
            const QString path = FOutDir + QLatin1Char('/') + FNames[qsizetype(v)];
            QSaveFile file(path);
            QString why = VXOpenPngOutput(file, FOptions.Level);
            if (why.isEmpty()) why = VXWritePng(file, view, FOptions.Level, writerThreads);
            if (!why.isEmpty()) return run.FailFile(path, why);
            FFiles[size_t(v)] = {std::llround(FCanvas.Left * FScaleX) + part.left(),
                                 std::llround(FCanvas.Top * FScaleY) + part.top(), part.width(),
                                 part.height()};
            if (FOptions.Progress) FOptions.Progress(++run.Written);
        }
    };
    run.Run(FWorkers, work,
            rsExportError.arg(FOutDir) +
                rsCanvasNoMemory.arg(FCanvas.Width()).arg(FCanvas.Height()));
    run.ThrowIfFailed();
}

// ---------------------------------------------------------------------------- strip by strip

// Level 1 files of one canvas, unscaled: every file is put together from the writer's strips of
// 16 rows, and a strip is made of what may draw there. Its rows (and the row above, which the
// filter reads) depend only on the pictures that the varying slots draw into them, so a strip is
// coded once for every such combination, kept while later files still need it (within a memory
// budget), and only the strips not kept are composed, over a copy of the base's rows, and coded.
// Each file is byte for byte the one the whole canvas would give (VXPngWriterStrips.h). A worker
// writes one file at a time on one thread, so a set of fewer files than half the processors is
// left to the whole-canvas road, whose writer codes each file on several.
bool TVariantJob::StripsServe() const {
    return FOptions.Level == 1 && FOptions.Trim == TVXTrimMode::Union && FOutW == FCanvas.Width() &&
           FOutH == FCanvas.Height() &&
           FCount * 2 >= (FOptions.Threads > 0 ? FOptions.Threads : QThread::idealThreadCount());
}

namespace {

// A varying slot that may draw into a strip: each variant's class there (0: draws nothing there).
struct TStripSlot {
    size_t Slot = 0;
    std::vector<uint32_t> Class; // by choice (a group) or {0, 1} (a set's picture)
    uint64_t Mult = 1;
    bool Keyed = false; // false: the same picture in every variant (a fixed slot above the base)
    qint64 Here = 0;    // a group's choices that draw there
};

struct TStripEntry {
    std::shared_ptr<const TVXCodedStrip> Code;
    qint64 Remaining = 0; // files still to use it
    bool Coding = false;  // a worker codes it now
};

// The last step of each file, its sync and rename, waits on the disk: workers hand it to a few
// threads of its own and go on with the next file. At most a few files wait (each holds a file
// handle), so that a worker far ahead waits for them.
class TCommits {
public:
    using TJob = std::function<void()>;
    explicit TCommits(int threads) : FLimit(size_t(threads) * 2) {
        for (int t = 0; t < threads; ++t)
            FThreads.emplace_back([this] { Serve(); });
    }
    ~TCommits() { Finish(); }
    void Post(TJob job) {
        std::unique_lock g(FLock);
        FRoom.wait(g, [&] { return FJobs.size() < FLimit; });
        FJobs.push_back(std::move(job));
        FReady.notify_one();
    }
    // Every job posted is done when this returns.
    void Finish() {
        {
            std::lock_guard g(FLock);
            FDone = true;
        }
        FReady.notify_all();
        for (std::thread& t : FThreads)
            if (t.joinable()) t.join();
    }

private:
    void Serve() {
        for (;;) {
            TJob job;
            {
                std::unique_lock g(FLock);
                FReady.wait(g, [&] { return FDone || !FJobs.empty(); });
                if (FJobs.empty()) return;
                job = std::move(FJobs.front());
                FJobs.pop_front();
                FRoom.notify_one();
            }
            job();
        }
    }
    const size_t FLimit;
    std::mutex FLock;
    std::condition_variable FReady, FRoom;
    std::deque<TJob> FJobs;
    bool FDone = false;
    std::vector<std::thread> FThreads;
};

struct TStripInfo {
    int Top = 0; // first row composed: the row above the strip, unless it is the top
    std::vector<TStripSlot> Slots;
    bool Cacheable = true;
    std::mutex Lock;
    std::condition_variable Coded;
    std::unordered_map<uint64_t, TStripEntry> Cache;
    std::unordered_map<uint64_t, qint64> Users; // saved sets: files by key, counted beforehand
};

} // namespace

void TVariantJob::WriteAllStrips() {
    const int width = FBase.width(), height = FBase.height();
    const bool opaque = FBase.format() == QImage::Format_RGB32;
    const std::vector<TVXPngStrip> strips = VXPngStrips(width, height);
    std::vector<TStripInfo> info(strips.size());
    auto touches = [&](const TVXItem* item, qint64 top, qint64 bottom) {
        if (item == nullptr || !FRects.contains(item)) return false;
        const TVXExportRect r = FRects.value(item);
        return r.Top < FCanvas.Top + bottom && FCanvas.Top + top < r.Bottom &&
               Intersects(r, FCanvas);
    };
    for (size_t k = 0; k < strips.size(); ++k) {
        TStripInfo& si = info[k];
        si.Top = strips[k].Y0 > 0 ? strips[k].Y0 - 1 : 0;
        uint64_t mult = 1;
        for (size_t s = FFirstVarying; s < FSlots.size(); ++s) {
            const TSlot& slot = FSlots[s];
            TStripSlot part;
            part.Slot = s;
            if (slot.Group >= 0) {
                uint32_t next = 0;
                for (const TChoice& c : FGroups[size_t(slot.Group)].Choices)
                    part.Class.push_back(touches(c.Item, si.Top, strips[k].Y1) ? ++next : 0);
                if (next == 0) continue;
                part.Here = next;
                part.Keyed = part.Class.size() > 1;
            } else {
                if (!touches(slot.Fixed, si.Top, strips[k].Y1)) continue;
                part.Keyed = !slot.Shown.empty();
                part.Class = {0, 1};
                part.Here = 1;
            }
            if (part.Keyed) {
                const uint64_t radix = 1 + uint64_t(part.Here);
                part.Mult = mult;
                if (mult > (uint64_t(1) << 62) / radix)
                    si.Cacheable = false;
                else
                    mult *= radix;
            }
            si.Slots.push_back(std::move(part));
        }
    }
    auto keyOf = [&](const TStripInfo& si, qint64 v) {
        uint64_t key = 0;
        for (const TStripSlot& part : si.Slots) {
            if (!part.Keyed) continue;
            const TSlot& slot = FSlots[part.Slot];
            const uint32_t c = slot.Group >= 0
                                   ? part.Class[size_t(ChoiceOf(v, FGroups[size_t(slot.Group)]))]
                                   : uint32_t(slot.Shown[size_t(v)] != 0);
            key += c * part.Mult;
        }
        return key;
    };
    // How many files use a strip's key: of the groups' variants, those whose choices draw the
    // same there; saved sets are counted.
    const bool sets = FOptions.Sets;
    if (sets)
        for (qint64 v = 0; v < FCount; ++v)
            for (TStripInfo& si : info)
                if (si.Cacheable) ++si.Users[keyOf(si, v)];
    auto usersOf = [&](const TStripInfo& si, uint64_t key) -> qint64 {
        if (sets) return si.Users.at(key);
        qint64 users = FCount;
        for (const TStripSlot& part : si.Slots) {
            if (!part.Keyed) continue;
            const qint64 size = qint64(part.Class.size());
            const uint64_t c = (key / part.Mult) % (1 + uint64_t(part.Here));
            users = users / size * (c == 0 ? size - part.Here : 1);
        }
        return users;
    };

    // Memory: the decoded pictures and the base stay for the whole set; the kept strips may take
    // a quarter as much again (16 to 128 MiB: on 240 variants of bench_variants each MiB of them
    // saved about 2 ms and cost half a MiB of peak at 46 MiB, less below); a worker holds a few
    // rows, the strips of its file not written yet and the writer's buffers.
    qint64 kept = FBase.sizeInBytes();
    QSet<const TVXPicSource*> sources;
    for (auto it = FRects.cbegin(); it != FRects.cend(); ++it) {
        const TVXPicSourcePtr& src = it.key()->Picture.Source();
        if (src && !sources.contains(src.get())) {
            sources.insert(src.get());
            kept += src->Cost.Bytes();
        }
    }
    const qint64 budget = std::clamp<qint64>(kept / 4, qint64(16) << 20, qint64(128) << 20);
    std::atomic<qint64> cached{0};
    FWorkers = FOptions.Threads > 0 ? FOptions.Threads : std::max(1, QThread::idealThreadCount());
    FWorkers = int(std::clamp<qint64>(FWorkers, 1, FCount));
    FFiles.assign(size_t(FCount), {});

    TVariantRun run(FOptions.Cancel);
    const qsizetype rowBytes = qsizetype(width) * 4;
    TCommits commits(std::clamp(QThread::idealThreadCount() / 2, 2, 8));
    // The rows of strip k of variant v, composed and coded into `code`.
    auto codeStrip = [&](size_t k, qint64 v, std::vector<uchar>& buffer, TVXCodedStrip& scratch) {
        const TStripInfo& si = info[k];
        const TVXPngStrip& strip = strips[k];
        const int n = strip.Y1 - si.Top;
        for (int y = 0; y < n; ++y)
            std::memcpy(buffer.data() + y * rowBytes, FBase.constScanLine(si.Top + y),
                        size_t(rowBytes));
        QImage rows(buffer.data(), width, n, rowBytes, FBase.format());
        {
            QPainter painter(&rows);
            for (const TStripSlot& part : si.Slots) {
                const TVXItem* item = ItemAt(FSlots[part.Slot], v);
                if (!touches(item, si.Top, strip.Y1)) continue;
                const TVXExportRect& r = FRects.constFind(item).value();
                item->Picture.DrawTo(painter, int(r.Left - FCanvas.Left),
                                     int(r.Top - FCanvas.Top) - si.Top);
            }
        }
        if (!VXCodePngStrip(rows, strip.Y0 > 0, scratch)) throw std::bad_alloc();
        auto code = std::make_shared<TVXCodedStrip>(scratch);
        code->Bytes = QByteArray(scratch.Bytes.constData(), scratch.Bytes.size()); // its own size
        return std::shared_ptr<const TVXCodedStrip>(std::move(code));
    };
    auto work = [&](int) {
        std::vector<uchar> buffer(size_t(rowBytes) * 17);
        TVXCodedStrip scratch;
        std::vector<std::shared_ptr<const TVXCodedStrip>> codes(strips.size());
        std::vector<size_t> later;
        for (qint64 v; !run.Stopped() && (v = run.Next++) < FCount;) {
            // Take a kept strip or claim one to code; a strip another worker codes now is
            // taken once it is coded, or on a second pass (waiting for it then, or coding it
            // when not kept).
            auto take = [&](size_t k, bool wait) {
                TStripInfo& si = info[k];
                if (!si.Cacheable) {
                    codes[k] = codeStrip(k, v, buffer, scratch);
                    return true;
                }
                const uint64_t key = keyOf(si, v);
                std::unique_lock g(si.Lock);
                auto it = si.Cache.find(key);
                if (it == si.Cache.end())
                    it = si.Cache.emplace(key, TStripEntry{nullptr, usersOf(si, key)}).first;
                while (it->second.Coding && !it->second.Code) {
                    if (!wait) return false;
                    si.Coded.wait(g);
                    it = si.Cache.find(key);  // still there: this file has not used it
                    if (it == si.Cache.end()) // (were the count wrong: coded here)
                        it = si.Cache.emplace(key, TStripEntry{nullptr, 1}).first;
                }
                TStripEntry& e = it->second;
                codes[k] = e.Code;
                const bool others = --e.Remaining > 0;
                if (!codes[k]) e.Coding = others;
                if (!others) {
                    if (codes[k]) cached -= codes[k]->Bytes.size();
                    si.Cache.erase(it);
                }
                if (codes[k]) return true;
                g.unlock();
                std::shared_ptr<const TVXCodedStrip> code;
                try {
                    code = codeStrip(k, v, buffer, scratch);
                } catch (...) {
                    if (others) {
                        std::lock_guard g2(si.Lock);
                        si.Cache[key].Coding = false;
                        si.Coded.notify_all();
                    }
                    throw;
                }
                codes[k] = code;
                if (others) {
                    std::lock_guard g2(si.Lock);
                    TStripEntry& e2 = si.Cache[key];
                    e2.Coding = false;
                    if (cached + code->Bytes.size() <= budget) {
                        e2.Code = code;
                        cached += code->Bytes.size();
                    }
                    si.Coded.notify_all();
                }
                return true;
            };
            const QString path = FOutDir + QLatin1Char('/') + FNames[qsizetype(v)];
            auto file = std::make_shared<QSaveFile>(path);
            QString why = VXOpenPngOutput(*file, 1);
            if (!why.isEmpty()) return run.FailFile(path, why);
            // The file is written as its strips come, so that a worker holds few strips of
            // its own rather than the code of a whole file.
            TVXPngStripWriter writer(*file, width, height, opaque);
            size_t out = 0;
            auto flush = [&] {
                for (; out < strips.size() && codes[out]; ++out) {
                    writer.Add(*codes[out], strips[out].EndsPart);
                    codes[out].reset();
                }
            };
            later.clear();
            // Files started at once begin at different strips (the first round only: then
            // the workers have drifted apart, and a file begun at its top goes out as it
            // is coded).
            const size_t start = v < FWorkers ? size_t(v * qint64(strips.size()) / FWorkers) : 0;
            for (size_t i = 0; i < strips.size() && !run.Stopped(); ++i) {
                const size_t k = (start + i) % strips.size();
                if (!take(k, false)) later.push_back(k);
                // What other workers coded meanwhile, in order.
                size_t done = 0;
                while (done < later.size() && take(later[done], false))
                    ++done;
                later.erase(later.begin(), later.begin() + qsizetype(done));
                flush();
            }
            for (size_t k : later) {
                take(k, true);
                flush();
            }
            if (run.Stopped()) break; // the file unfinished is discarded
            why = writer.Finish();
            for (auto& c : codes)
                c.reset();
            if (!why.isEmpty()) return run.FailFile(path, why);
            commits.Post([&, file, path, v] {
                if (const QString failed = VXCommitPng(*file); !failed.isEmpty())
                    return run.FailFile(path, failed);
                FFiles[size_t(v)] = {FCanvas.Left, FCanvas.Top, width, height};
                if (FOptions.Progress) FOptions.Progress(++run.Written);
            });
        }
    };
    run.Run(FWorkers, work,
            rsExportError.arg(FOutDir) +
                rsCanvasNoMemory.arg(FCanvas.Width()).arg(FCanvas.Height()));
    commits.Finish();
    run.ThrowIfFailed();
}

QString RelativeTo(const QString& dir, const QString& path) {
    return QDir::fromNativeSeparators(QDir(dir).relativeFilePath(path));
}

QJsonObject RectJson(qint64 x, qint64 y, qint64 w, qint64 h) {
    return {{QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("w"), w},
            {QStringLiteral("h"), h}};
}

QJsonObject ItemJson(const QString& frame, const QString& file, const TVXExportRect& r, int order,
                     const QString& m1, const QString& m2, const QString& m3) {
    QJsonObject o = RectJson(r.Left, r.Top, r.Width(), r.Height());
    o.insert(QStringLiteral("frame"), frame);
    o.insert(QStringLiteral("file"), file);
    o.insert(QStringLiteral("order"), order);
    o.insert(QStringLiteral("memo1"), m1);
    o.insert(QStringLiteral("memo2"), m2);
    o.insert(QStringLiteral("memo3"), m3);
    return o;
}

QJsonArray TVariantJob::ItemsJson(qint64 index, const TVXExportRect&) const {
    const QString projectDir = QFileInfo(FProject).absolutePath();
    QJsonArray items;
    int order = 0;
    for (const TSlot& slot : FSlots) {
        const TVXItem* item = ItemAt(slot, index);
        if (item == nullptr || !FRects.contains(item)) continue;
        const TVXList* frame = FFrameOf.value(item, nullptr);
        items.append(ItemJson(frame ? VXFrameLabel(frame->Name) : QString(),
                              RelativeTo(projectDir, item->Path), FRects.value(item), order++,
                              item->Memo1, item->Memo2, item->Memo3));
    }
    return items;
}

void TVariantJob::WriteData() {
    const QString dataDir = QFileInfo(FOptions.DataPath).absolutePath();
    QJsonArray groups, files;
    for (const TGroup& g : FGroups) {
        QJsonArray choices;
        for (const TChoice& c : g.Choices)
            choices.append(c.Stem);
        groups.append(
            QJsonObject{{QStringLiteral("frame"), g.Label}, {QStringLiteral("choices"), choices}});
    }
    for (qint64 v = 0; v < FCount; ++v) {
        const TFileRect& r = FFiles[size_t(v)];
        QJsonObject file = RectJson(r.X, r.Y, r.W, r.H);
        file.insert(QStringLiteral("file"),
                    RelativeTo(dataDir, FOutDir + QLatin1Char('/') + FNames[qsizetype(v)]));
        file.insert(QStringLiteral("n"), v + 1);
        if (FOptions.Sets) {
            file.insert(QStringLiteral("set"), FSetNames.value(qsizetype(v)));
        } else {
            QJsonObject choices;
            for (const TGroup& g : FGroups)
                choices.insert(g.Label, g.Choices[size_t(ChoiceOf(v, g))].Stem);
            file.insert(QStringLiteral("choices"), choices);
        }
        file.insert(QStringLiteral("items"), ItemsJson(v, FCanvas));
        files.append(file);
    }
    static const char* const trims[] = {"union", "each", "none"};
    FData = QJsonObject{
        {QStringLiteral("project"), QFileInfo(FProject).fileName()},
        {QStringLiteral("canvas"),
         RectJson(FCanvas.Left, FCanvas.Top, FCanvas.Width(), FCanvas.Height())},
        {QStringLiteral("scale"),
         QJsonObject{{QStringLiteral("x"), FScaleX}, {QStringLiteral("y"), FScaleY}}},
        {QStringLiteral("trim"), QLatin1String(trims[int(FOptions.Trim)])},
        {QStringLiteral("files"), files},
    };
    if (FOptions.Sets)
        FData.insert(QStringLiteral("sets"), QJsonArray::fromStringList(FSetNames));
    else
        FData.insert(QStringLiteral("groups"), groups);
}

} // namespace

TVXVariantResult ExportVariants(const QString& projectPath, const TVXVariantOptions& options,
                                const TVXExportWarning& warn) {
    return TVariantJob(projectPath, options, warn).Run();
}

void WriteExportData(const QString& dataPath, const QString& projectPath, const QString& pngPath,
                     const TVXExportReport& report) {
    const QString projectDir = QFileInfo(projectPath).absolutePath();
    const TVXExportRect& c = report.Canvas;
    QJsonArray items;
    int order = 0;
    for (const TVXDrawnItem& item : report.Items)
        items.append(ItemJson(VXFrameLabel(item.Frame), RelativeTo(projectDir, item.Path),
                              {item.X, item.Y, item.X + item.Width, item.Y + item.Height}, order++,
                              item.Memo1, item.Memo2, item.Memo3));
    QJsonObject file = RectJson(c.Left, c.Top, c.Width(), c.Height());
    file.insert(QStringLiteral("file"), RelativeTo(QFileInfo(dataPath).absolutePath(),
                                                   QFileInfo(pngPath).absoluteFilePath()));
    file.insert(QStringLiteral("n"), 1);
    file.insert(QStringLiteral("choices"), QJsonObject());
    file.insert(QStringLiteral("items"), items);
    const QJsonObject data{
        {QStringLiteral("project"), QFileInfo(projectPath).fileName()},
        {QStringLiteral("canvas"), RectJson(c.Left, c.Top, c.Width(), c.Height())},
        {QStringLiteral("scale"),
         QJsonObject{{QStringLiteral("x"), 1.0}, {QStringLiteral("y"), 1.0}}},
        {QStringLiteral("groups"), QJsonArray()},
        {QStringLiteral("files"), QJsonArray{file}},
    };
    QSaveFile out(dataPath);
    const QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Indented);
    if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size() || !VXCommitSaveFile(out))
        throw EVXError(VXWriteError(dataPath));
}
