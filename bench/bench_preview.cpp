// The preview's paint: 200 visible 512 x 512 items on a 1920 x 1080 preview, drawn through the
// preview pane's paint handler into a screen-sized image, at rest and during a drag of one
// selected item in the middle of the stack. Scenes: half of the pictures opaque (JPEG-like
// backgrounds) and half with alpha, or every picture with alpha (nothing can be culled).
#include "VXPicItems.h"
#include "VXPreview.h"
#include "VXSession.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int ItemCount = 200;
constexpr int ItemSide = 512;

QString MakePicture(const QString& dir, int i, bool alpha) {
    QImage img(ItemSide, ItemSide, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < ItemSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < ItemSide; ++x) {
            const int a = alpha ? ((x / 32 + y / 32) % 2 ? 255 : (x + y) % 256) : 255;
            line[x] = qRgba((x + i * 7) & 255, (y + i * 13) & 255, (x ^ y) & 255, a);
        }
    }
    // BMP for the opaque pictures: quick to write and read, and drawn as plain copies.
    const QString path = dir + QStringLiteral("/p%1.%2").arg(i).arg(alpha ? "png" : "bmp");
    img.save(path, alpha ? "PNG" : "BMP", alpha ? 10 : -1);
    return path;
}

// The selection of the item list, as the preview reads it.
struct TRowSelection : TVXItemSelection {
    TVXRows Rows;
    TVXRows SelectedRows() const override { return Rows; }
    void SelectRow(int row) override { Rows = {row}; }
    void ClearSelection() override { Rows.clear(); }
};

struct Scene {
    QTemporaryDir dir;
    TVXSession session{QStringLiteral("newfile.kvt")};
    TRowSelection selection;
    std::unique_ptr<TVXPreview> preview;
    TVXList* frame = nullptr;

    explicit Scene(bool allAlpha) {
        frame = session.Frames.AddFrame(-1);
        QRandomGenerator rng(42);
        for (int i = 0; i < ItemCount; ++i) {
            const bool alpha = allAlpha || i % 2 == 1;
            auto* item = new TVXItem;
            item->SetPath(MakePicture(dir.path(), i, alpha));
            item->PosX = int(rng.bounded(ViewWidth - ItemSide / 2)) - ItemSide / 4;
            item->PosY = int(rng.bounded(ViewHeight - ItemSide / 2)) - ItemSide / 4;
            item->SetVisible(true);
            item->SetTrans(alpha);
            frame->Add(item);
        }
        session.SelectFrame(frame);
        session.ComposeDrawList();
        // The preview is never shown; it gets the size of a full-HD preview.
        preview = std::make_unique<TVXPreview>(session, selection);
        preview->resize(ViewWidth, ViewHeight);
    }
};

// The scenes hold widgets, which may not outlive the application object: they are made once and
// left to the end of the process.
Scene& TheScene(bool allAlpha) {
    static Scene* mixed = new Scene(false);
    static Scene* alpha = new Scene(true);
    return allAlpha ? *alpha : *mixed;
}

void SendMouse(TVXPreview& preview, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, preview.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&preview, &event);
}

// One paint of the preview as the window system asks for it: the handler draws into ViewBitmap
// and copies it onto the screen image.
void Paint(TVXPreview& preview, QImage& screen) {
    QPainter canvas(&screen);
    preview.PaintBoxViewPaint(canvas);
}

void BM_PreviewPaint(benchmark::State& state) {
    Scene& scene = TheScene(state.range(0) != 0);
    TVXPreview& preview = *scene.preview;
    scene.selection.ClearSelection();
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        Paint(preview, screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["items"] = double(scene.session.DrawList.size());
    state.counters["pixels"] = double(preview.ViewBitmap.width()) * preview.ViewBitmap.height();
}
BENCHMARK(BM_PreviewPaint)->Arg(0)->Arg(1)->ArgName("allAlpha")->Unit(benchmark::kMillisecond);

// A drag of the item in the middle of the stack: each step is a mouse move on the preview and
// the paint that follows.
void BM_PreviewDragPaint(benchmark::State& state) {
    Scene& scene = TheScene(state.range(0) != 0);
    TVXPreview& preview = *scene.preview;
    const int row = ItemCount / 2;
    TVXItem* item = scene.frame->Items(row);
    scene.selection.Rows = {row};
    const QPoint start(item->PosX + 1, item->PosY + 1);
    // The right button drags the selection without a hit test (the item may lie under others).
    SendMouse(preview, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = start + QPoint(step % 2 ? 0 : 7, step % 2 ? 0 : -3);
        ++step;
        SendMouse(preview, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
        Paint(preview, screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    SendMouse(preview, QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::NoButton);
    if (!scene.session.ViewDirty || preview.Dragging) state.SkipWithError("the drag did not run");
}
BENCHMARK(BM_PreviewDragPaint)->Arg(0)->Arg(1)->ArgName("allAlpha")->Unit(benchmark::kMillisecond);

// The off-screen bitmap's format: drawing the items into it and copying it to the screen image
// (opaque, as the platforms give it for an opaque window). RGB32 (the one in use) against
// premultiplied ARGB, for both scenes.
void BM_BitmapFormat(benchmark::State& state) {
    Scene& scene = TheScene(state.range(1) != 0);
    const auto format = state.range(0) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage bitmap(ViewWidth, ViewHeight, format);
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        VXDrawPreview(bitmap, scene.session.DrawList, {});
        QPainter canvas(&screen);
        canvas.drawImage(QPoint(0, 0), bitmap);
        canvas.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_BitmapFormat)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"premultiplied", "allAlpha"})
    ->Unit(benchmark::kMillisecond);

// Copying the bitmap to the screen image alone.
void BM_BitmapCopy(benchmark::State& state) {
    const auto format = state.range(0) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage bitmap(ViewWidth, ViewHeight, format);
    bitmap.fill(VXViewBackground);
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter canvas(&screen);
        canvas.drawImage(QPoint(0, 0), bitmap);
        canvas.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_BitmapCopy)->Arg(0)->Arg(1)->ArgName("premultiplied")->Unit(benchmark::kMillisecond);

// Many small opaque pictures: 20000 of 6 x 6 scattered over the preview. The covered area that
// culling keeps is bounded, so this stays about as cheap as drawing them all.
void BM_PreviewPaintManySmall(benchmark::State& state) {
    static QTemporaryDir dir;
    static TVXFrames frames;
    static TVXDrawList list;
    if (list.empty()) {
        QImage img(6, 6, QImage::Format_RGB32);
        img.fill(qRgb(10, 200, 30));
        const QString path = dir.filePath(QStringLiteral("small.bmp"));
        img.save(path, "BMP");
        TVXItem source;
        source.SetPath(path);
        source.SetVisible(true);
        TVXList* frame = frames.AddFrame(-1);
        QRandomGenerator rng(3);
        for (int i = 0; i < 20000; ++i) {
            auto* item = new TVXItem;
            item->Assign(source);
            item->PosX = int(rng.bounded(ViewWidth));
            item->PosY = int(rng.bounded(ViewHeight));
            frame->Add(item);
        }
        list = ComposeItemList(frames);
    }
    QImage bitmap(ViewWidth, ViewHeight, VXViewBitmapFormat);
    const bool whole = state.range(0) != 0;
    for (auto _ : state) {
        if (whole) {
            bitmap.fill(VXViewBackground);
            QPainter painter(&bitmap);
            DrawItemList(painter, list);
        } else {
            VXDrawPreview(bitmap, list, {});
        }
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.counters["items"] = double(list.size());
}
BENCHMARK(BM_PreviewPaintManySmall)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("everyItemWhole")
    ->Unit(benchmark::kMillisecond);

// Every item drawn whole, bottom to top, with no culling of hidden parts: what the culling saves.
void BM_DrawEveryItemWhole(benchmark::State& state) {
    Scene& scene = TheScene(state.range(0) != 0);
    QImage bitmap(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        bitmap.fill(VXViewBackground);
        QPainter painter(&bitmap);
        DrawItemList(painter, scene.session.DrawList);
        painter.end();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_DrawEveryItemWhole)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("allAlpha")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return VXBenchMain<QApplication>(argc, argv); }
