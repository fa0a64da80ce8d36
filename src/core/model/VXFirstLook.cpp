#include "VXFirstLook.h"

#include "FileUtilsW.h"
#include "VXComposeView.h"
#include "VXPicBudget.h"
#include "VXPicFormats.h"
#include "VXPicItems.h"
#include "VXPipeline.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace {

// Larger than any preview (an 8K screen has 33 million pixels): no look.
constexpr qint64 MaxLookPixels = qint64(1) << 25;

// A visible item whose file exists, with its picture's size as its header gives it (invalid when
// unknown).
struct TProbed {
    TVXItem* Item = nullptr;
    QSize Size;
    bool Png = false; // only the PNG decoder stops early
};

struct TLayer {
    TVXItem* Item = nullptr;
    int Rows = 0; // the rows to decode; 0 for all
};

std::vector<TProbed> Probe(const std::vector<std::unique_ptr<TVXItem>>& items) {
    std::vector<TProbed> probed;
    for (const auto& item : items) {
        if (!item->Visible || !FileExistsW(item->Path)) continue;
        const TVXPicFormat* format = VXPicFormatOfPath(item->Path);
        probed.push_back({item.get(), VXProbePictureSize(item->Path),
                          format != nullptr && format->Kind == pkPng});
    }
    return probed;
}

// Whether the picture reaches into the region; any known picture does where no region is given.
bool Shows(const TProbed& p, const QRect& region) {
    return p.Size.isValid() &&
           (region.isNull() ||
            QRect(QPoint(p.Item->PosX, p.Item->PosY), p.Size).intersects(region));
}

// What keeping the pictures that show in the region takes (all of them without a region), each
// file once.
qint64 KeptBytes(const std::vector<TProbed>& probed, const QRect& region = QRect()) {
    qint64 bytes = 0;
    QSet<QString> counted;
    for (const TProbed& p : probed)
        if (Shows(p, region) && !counted.contains(p.Item->Path)) {
            counted.insert(p.Item->Path);
            bytes += qint64(p.Size.width()) * p.Size.height() * 4;
        }
    return bytes;
}

// The items that show in the region (and those of unknown size), with the rows of their pictures
// that reach into it; what decoding them takes on the way.
std::vector<TLayer> Layers(const std::vector<TProbed>& probed, const QRect& region,
                           qint64& lookBytes) {
    std::vector<TLayer> layers;
    const qint64 bottom = qint64(region.y()) + region.height();
    for (const TProbed& p : probed) {
        TLayer layer{p.Item, 0};
        if (p.Size.isValid()) {
            if (!Shows(p, region)) continue;
            layer.Rows = int(std::clamp<qint64>(bottom - p.Item->PosY, 1, p.Size.height()));
            lookBytes += qint64(p.Size.width()) * 4 * (p.Png ? layer.Rows : p.Size.height());
        }
        layers.push_back(layer);
    }
    return layers;
}

QImage Compose(const std::vector<TProbed>& probed, const QRect& region,
               const std::atomic<bool>& cancel, qint64 minKeptBytes, int threads) {
    if (region.isEmpty() || qint64(region.width()) * region.height() > MaxLookPixels) return {};
    qint64 lookBytes = 0;
    const std::vector<TLayer> layers = Layers(probed, region, lookBytes);
    const qint64 keptBytes = KeptBytes(probed, region);
    if (keptBytes < minKeptBytes || lookBytes * 2 > keptBytes || cancel) return {};
    QImage look(region.size(), VXViewBitmapFormat);
    if (look.isNull()) return {};
    look.fill(VXViewBackground);
    // Each item takes its picture on a worker and lets it go once drawn: a few pictures at a
    // time are in memory.
    QPainter painter(&look);
    painter.translate(-region.x(), -region.y());
    auto load = [&](size_t i) {
        VXYieldToTheWindow();
        TVXItem& item = *layers[i].Item;
        item.Picture.Release();
        if (cancel) return;
        try {
            // Drawn with alpha, a PNG need not keep its straight picture.
            const bool alpha = item.Trans || !(item.Loaded || item.KeepTrans);
            TVXPicSourcePtr picture = TVXPicture::Decode(item.Path, nullptr, alpha, layers[i].Rows);
            if (picture && !item.ApplyPicture(std::move(picture))) item.Picture.Release();
        } catch (...) {
            item.Picture.Release(); // left out, as the store leaves out what it cannot read
        }
    };
    auto use = [&](size_t i) {
        TVXItem& item = *layers[i].Item;
        if (!cancel) item.DrawTo(painter);
        item.Picture.Release();
    };
    VXRunPipeline(layers.size(), std::max(threads, 1), load, use);
    painter.end();
    return cancel ? QImage() : look;
}

} // namespace

QImage VXComposeFirstLook(const std::vector<std::unique_ptr<TVXItem>>& items, const QRect& region,
                          const std::atomic<bool>& cancel, qint64 minKeptBytes, int threads) {
    return Compose(Probe(items), region, cancel, minKeptBytes, threads);
}

// ---------------------------------------------------------------------------- TVXFirstLook

TVXFirstLook::TVXFirstLook(QObject* parent) : QObject(parent) {}

TVXFirstLook::~TVXFirstLook() {
    Cancel();
    Join();
}

void TVXFirstLook::Join() {
    if (FThread.joinable()) FThread.join();
}

void TVXFirstLook::Cancel() {
    {
        std::lock_guard g(FRegionLock);
        FCancel = true;
    }
    FRegionSet.notify_all();
    ++FGeneration;
    FRunning = false;
}

void TVXFirstLook::SetRegion(const QRect& region) {
    {
        std::lock_guard g(FRegionLock);
        if (!FWaiting) return;
        FRegion = region;
        FWaiting = false;
    }
    FRegionSet.notify_all();
}

void TVXFirstLook::Start(const std::vector<TVXItem*>& items, const QRect& region, bool later,
                         std::function<void()> done) {
    Cancel();
    Join(); // the last one stops at its next picture
    FCancel = false;
    if ((region.isEmpty() && !later) || items.empty() || qsizetype(items.size()) > MaxItems) {
        if (done) done();
        emit Finished({}, region);
        return;
    }
    // Copies, so that the thread never reads what the user edits meanwhile.
    std::vector<std::unique_ptr<TVXItem>> copies;
    copies.reserve(items.size());
    for (const TVXItem* item : items) {
        auto copy = std::make_unique<TVXItem>();
        copy->Assign(*item);
        copy->Picture.Release();
        copies.push_back(std::move(copy));
    }
    {
        std::lock_guard g(FRegionLock);
        FRegion = region;
        FWaiting = region.isEmpty() && later;
    }
    const int generation = FGeneration;
    const qint64 minKept = MinKeptBytes;
    const int regionWait = RegionWaitMs;
    FRunning = true;
    FThread = std::thread([this, copies = std::move(copies), generation, minKept, regionWait,
                           done = std::move(done)] {
        VXYieldToTheWindow();
        const std::vector<TProbed> probed = Probe(copies);
        QRect region;
        {
            // Worth waiting for the region only where keeping the pictures takes enough.
            std::unique_lock g(FRegionLock);
            // A window that never paints (started minimized, say) does not hold the pictures
            // back for long.
            if (KeptBytes(probed) >= minKept)
                FRegionSet.wait_for(g, std::chrono::milliseconds(regionWait),
                                    [this] { return !FWaiting || FCancel; });
            region = FWaiting ? QRect() : FRegion;
            FWaiting = false;
        }
        // Each decoder holds about two pictures with their premultiplied copies.
        qint64 largest = 0;
        for (const TProbed& p : probed)
            largest = std::max(largest, qint64(p.Size.width()) * p.Size.height() * 4);
        QImage look = Compose(probed, region, FCancel, minKept, VXDecoderCount(largest * 4));
        QMetaObject::invokeMethod(
            this,
            [this, look = std::move(look), region, generation] {
                if (generation != FGeneration) return; // cancelled meanwhile
                FRunning = false;
                emit Finished(look, region);
            },
            Qt::QueuedConnection);
        // At once, not when the window's thread next turns to its events: it may be busy. After
        // the look is posted, so that it reaches that thread before any picture read now.
        if (done && generation == FGeneration) done();
    });
}
