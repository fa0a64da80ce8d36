#include "VXExportBands.h"

#include "VXPicture.h"

#include <QPainter>
#include <QThread>

#include <algorithm>

namespace {
// Below this many pixels the canvas is drawn by the thread that takes the pictures.
constexpr qint64 kMinBandedPixels = qint64(16) << 20;
} // namespace

TVXBandDraw::TVXBandDraw(QImage& canvas, int bands, std::optional<QRgb> fill, int lag)
    : FCanvas(canvas), FFill(fill), FRing(size_t(std::max(lag, 1))) {
    bands = std::clamp(bands, 1, std::max(canvas.height(), 1));
    for (int b = 0; b <= bands; ++b)
        FTops.push_back(int(qint64(canvas.height()) * b / bands));
    try {
        for (int b = 0; b < bands; ++b)
            FThreads.emplace_back([this, b] { Band(FTops[b], FTops[b + 1]); });
    } catch (...) {
        Stop(); // no thread to be had: the bands started end
        throw;
    }
}

void TVXBandDraw::Stop() {
    {
        std::lock_guard g(FLock);
        FAbort = true;
    }
    FHanded.notify_all();
    for (std::thread& t : FThreads)
        if (t.joinable()) t.join();
}

TVXBandDraw::~TVXBandDraw() {
    Stop();
}

void TVXBandDraw::Band(int top, int bottom) {
    // An image over the canvas's own rows: every row is blended whole, at its own address, as
    // on one thread.
    QImage band(FCanvas.bits() + qsizetype(top) * FCanvas.bytesPerLine(), FCanvas.width(),
                bottom - top, FCanvas.bytesPerLine(), FCanvas.format());
    // The band's fresh pages are faulted in here, beside the others'.
    if (FFill) band.fill(*FFill);
    QPainter painter(&band);
    for (size_t i = 0;;) {
        size_t count;
        {
            std::unique_lock g(FLock);
            FHanded.wait(g, [&] { return FAbort || FStop || i < FCount; });
            if (FAbort || i >= FCount) return;
            count = FCount;
        }
        // Entries up to `count` stay as handed over until this band has counted them drawn.
        for (; i < count; ++i) {
            const TEntry& e = FRing[i % FRing.size()];
            if (e.Y < bottom && e.Bottom > top) e.Picture->DrawTo(painter, e.X, e.Y - top);
            bool wake;
            {
                std::lock_guard g(FLock);
                TEntry& mine = FRing[i % FRing.size()];
                wake = --mine.Left == 0 && FWaiting;
                if (FAbort) return;
            }
            if (wake) FDone.notify_one();
        }
    }
}

void TVXBandDraw::ReleaseDrawn(std::unique_lock<std::mutex>& lock, size_t until) {
    // Released in order; `drawn` runs unlocked, for it may free the picture's buffer.
    while (FReleased < until) {
        TEntry& e = FRing[FReleased % FRing.size()];
        if (e.Left > 0) {
            FWaiting = true;
            FDone.wait(lock, [&] { return e.Left == 0; });
            FWaiting = false;
        }
        std::function<void()> drawn = std::move(e.Drawn);
        e.Drawn = nullptr;
        e.Picture = nullptr;
        ++FReleased;
        lock.unlock();
        if (drawn) drawn();
        lock.lock();
    }
}

void TVXBandDraw::Draw(const TVXPicture& picture, int x, int y, std::function<void()> drawn) {
    // Made here, so that the bands only read it.
    (void)picture.Drawable();
    std::unique_lock g(FLock);
    // The oldest picture leaves the ring before this one takes its place.
    if (FCount - FReleased >= FRing.size()) ReleaseDrawn(g, FCount + 1 - FRing.size());
    // Pictures already drawn go at once, so that their buffers are free for the decoders.
    while (FReleased < FCount && FRing[FReleased % FRing.size()].Left == 0)
        ReleaseDrawn(g, FReleased + 1);
    TEntry& e = FRing[FCount % FRing.size()];
    e.Picture = &picture;
    e.X = x;
    e.Y = y;
    e.Bottom = int(std::min<qint64>(qint64(y) + picture.Height(), FCanvas.height()));
    e.Left = int(FThreads.size());
    e.Drawn = std::move(drawn);
    ++FCount;
    g.unlock();
    FHanded.notify_all();
}

void TVXBandDraw::Finish() {
    std::unique_lock g(FLock);
    FStop = true;
    g.unlock();
    FHanded.notify_all();
    g.lock();
    ReleaseDrawn(g, FCount);
    g.unlock();
    for (std::thread& t : FThreads)
        t.join();
}

int TVXBandDraw::MachineBands(qint64 width, qint64 height) {
    // Measured on 15 shared processors, whole processes: on a 1080p canvas the bands gained
    // nothing against the decoders they take processors from, and held more pictures; on an 8K
    // canvas, where filling the canvas alone is 132 MB of fresh pages, four bands were 6 %
    // faster than one thread.
    const int cores = QThread::idealThreadCount();
    if (cores < 8 || width * height < kMinBandedPixels) return 1;
    return std::clamp((cores + 1) / 4, 2, 4);
}
