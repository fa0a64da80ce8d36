#pragma once
// The export's canvas drawn by several threads, each owning a band of whole rows and drawing
// every picture's part in it in the order given, so that each pixel is blended exactly as one
// thread blends it. Pictures are drawn behind the caller, a few at most, so that the thread that
// takes them from the decoders does not wait for the drawing.
#include <QImage>
#include <QRgb>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TVXPicture;

class TVXBandDraw {
public:
    // Draws on `canvas` (which must outlive this) with `bands` threads, each filling its rows
    // with `fill` first when given; at most `lag` pictures handed over are not yet drawn.
    // Throws std::system_error when the threads cannot be started.
    TVXBandDraw(QImage& canvas, int bands, std::optional<QRgb> fill, int lag);
    // Stops the bands where they are (after an exception) and lets go of nothing: a picture
    // handed over and never drawn is the caller's.
    ~TVXBandDraw();
    TVXBandDraw(const TVXBandDraw&) = delete;
    TVXBandDraw& operator=(const TVXBandDraw&) = delete;

    // Hands over the picture to draw with its top-left corner at (x, y) of the canvas; `drawn`
    // is called on this thread once every band has drawn it, in the order handed over, from this
    // call or a later one or from Finish. The picture stays untouched by the caller until then.
    void Draw(const TVXPicture& picture, int x, int y, std::function<void()> drawn);
    // Waits for every picture handed over to be drawn, and ends the bands.
    void Finish();

    // Bands the export draws with on this machine for a canvas of that size: one (the calling
    // thread alone) on small canvases and few processors.
    static int MachineBands(qint64 width, qint64 height);

private:
    struct TEntry {
        const TVXPicture* Picture = nullptr;
        int X = 0, Y = 0, Bottom = 0;
        int Left = 0; // bands still to draw it
        std::function<void()> Drawn;
    };
    void Band(int top, int bottom);
    void Stop();
    void ReleaseDrawn(std::unique_lock<std::mutex>& lock, size_t until);

    QImage& FCanvas;
    std::optional<QRgb> FFill;
    std::vector<int> FTops; // first row of each band, and the canvas's height last
    std::vector<TEntry> FRing;
    std::mutex FLock;
    std::condition_variable FHanded; // bands asleep for a picture
    std::condition_variable FDone;   // the caller asleep for a picture to be drawn
    size_t FCount = 0;               // pictures handed over
    size_t FReleased = 0;            // pictures whose `drawn` was called
    bool FStop = false;              // no more pictures: bands end when done
    bool FAbort = false;             // bands end now
    bool FWaiting = false;
    std::vector<std::thread> FThreads;
};
