#include "VXFirstLook.h"

#include "FileUtilsW.h"
#include "VXComposeView.h"
#include "VXPicFormats.h"
#include "VXPicItems.h"
#include "VXPipeline.h"

#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

// Larger than any preview (an 8K screen has 33 million pixels): no look.
constexpr qint64 MaxLookPixels = qint64(1) << 25;

// What a look would cost against keeping the pictures, from the files' headers.
struct TCost {
    qint64 KeptBytes = 0; // the pictures that show, each file once
    qint64 LookBytes = 0; // what the look decodes
};

struct TLayer {
    const TVXItem* Item = nullptr;
    int Rows = 0; // the rows to decode; 0 for all
};

// The items that show in the region, with the rows of their pictures that reach into it; the
// cost of looking and of keeping on the way.
std::vector<TLayer> Layers(const std::vector<std::unique_ptr<TVXItem>>& items, const QRect& region,
                           TCost& cost) {
    std::vector<TLayer> layers;
    QSet<QString> counted;
    const qint64 bottom = qint64(region.y()) + region.height();
    for (const auto& item : items) {
        if (!item->Visible || !FileExistsW(item->Path)) continue;
        const QSize size = VXProbePictureSize(item->Path);
        TLayer layer{item.get(), 0};
        if (size.isValid()) {
            const QRect rect(item->PosX, item->PosY, size.width(), size.height());
            if (!rect.intersects(region)) continue;
            layer.Rows = int(std::clamp<qint64>(bottom - item->PosY, 1, size.height()));
            const qint64 row = qint64(size.width()) * 4;
            const TVXPicFormat* format = VXPicFormatOfPath(item->Path);
            // Only the PNG decoder stops early.
            cost.LookBytes +=
                row * (format != nullptr && format->Kind == pkPng ? layer.Rows : size.height());
            if (!counted.contains(item->Path)) {
                counted.insert(item->Path);
                cost.KeptBytes += row * size.height();
            }
        }
        layers.push_back(layer);
    }
    return layers;
}

} // namespace

QImage VXComposeFirstLook(const std::vector<std::unique_ptr<TVXItem>>& items, const QRect& region,
                          const std::atomic<bool>& cancel, qint64 minKeptBytes, int threads) {
    if (region.isEmpty() || qint64(region.width()) * region.height() > MaxLookPixels) return {};
    TCost cost;
    const std::vector<TLayer> layers = Layers(items, region, cost);
    if (cost.KeptBytes < minKeptBytes || cost.LookBytes * 2 > cost.KeptBytes || cancel) return {};
    QImage look(region.size(), VXViewBitmapFormat);
    if (look.isNull()) return {};
    look.fill(VXViewBackground);
    // Each copy takes its picture on a worker and lets it go once drawn: a few pictures at a
    // time are in memory.
    std::vector<std::unique_ptr<TVXItem>> copies(layers.size());
    QPainter painter(&look);
    painter.translate(-region.x(), -region.y());
    auto load = [&](size_t i) {
        VXYieldToTheWindow();
        if (cancel) return;
        try {
            const TVXItem& item = *layers[i].Item;
            auto copy = std::make_unique<TVXItem>();
            copy->Assign(item);
            copy->Picture.Release();
            // Drawn with alpha, a PNG need not keep its straight picture.
            const bool alpha = copy->Trans || !(copy->Loaded || copy->KeepTrans);
            TVXPicSourcePtr picture =
                TVXPicture::Decode(copy->Path, nullptr, alpha, layers[i].Rows);
            if (picture && copy->ApplyPicture(std::move(picture))) copies[i] = std::move(copy);
        } catch (...) {
            copies[i].reset(); // left out, as the store leaves out what it cannot read
        }
    };
    auto use = [&](size_t i) {
        if (cancel || !copies[i]) return;
        copies[i]->DrawTo(painter);
        copies[i].reset();
    };
    VXRunPipeline(layers.size(), std::max(threads, 1), load, use);
    painter.end();
    return cancel ? QImage() : look;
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
    FCancel = true;
    ++FGeneration;
    FRunning = false;
}

void TVXFirstLook::Start(const std::vector<TVXItem*>& items, const QRect& region,
                         std::function<void()> done) {
    Cancel();
    Join(); // the last one stops at its next picture
    FCancel = false;
    if (region.isEmpty() || items.empty() || qsizetype(items.size()) > MaxItems) {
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
    const int generation = FGeneration;
    const qint64 minKept = MinKeptBytes;
    FRunning = true;
    FThread = std::thread([this, copies = std::move(copies), region, generation, minKept,
                           done = std::move(done)] {
        VXYieldToTheWindow();
        QImage look = VXComposeFirstLook(copies, region, FCancel, minKept);
        // At once, not when the window's thread next turns to its events: it may be busy.
        if (done && generation == FGeneration) done();
        QMetaObject::invokeMethod(
            this,
            [this, look = std::move(look), region, generation] {
                if (generation != FGeneration) return; // cancelled meanwhile
                FRunning = false;
                emit Finished(look, region);
            },
            Qt::QueuedConnection);
    });
}
