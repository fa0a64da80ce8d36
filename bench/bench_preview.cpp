// The preview's paint: 200 visible 512 x 512 items on a 1920 x 1080 preview, drawn through the
// preview pane's paint handler into a screen-sized image, at rest and during a drag of one
// selected item in the middle of the stack, against the same drag with one picture only.
// Scenes: half of the pictures opaque (JPEG-like backgrounds) and half with alpha, every picture
// with alpha (nothing can be culled), or every picture translucent all over (where the drag's
// overlay cannot stand for the pictures above). Then zoom: 20,000 items at 1/8, and zooming and
// scrolling with the picture files gone.
#include "VXPicItems.h"
#include "VXPreview.h"
#include "VXPreviewState.h"
#include "VXSession.h"
#include "VXStatusBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <map>
#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int ItemCount = 200;
constexpr int ItemSide = 512;

enum TSceneKind { skMixed, skAlpha, skTranslucent };

QString MakePicture(const QString& dir, int i, TSceneKind kind) {
    const bool alpha = kind != skMixed || i % 2 == 1;
    QImage img(ItemSide, ItemSide, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < ItemSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < ItemSide; ++x) {
            int a = alpha ? ((x / 32 + y / 32) % 2 ? 255 : (x + y) % 256) : 255;
            if (kind == skTranslucent) a = 64 + (x + y) % 128;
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
    TVXPreviewState view{session.Document(), session.Pictures()};
    TRowSelection selection;
    std::unique_ptr<TVXPreview> preview;
    std::unique_ptr<TVXStatusBar> statusBar; // made for the drags that snap
    TVXList* frame = nullptr;

    Scene(TSceneKind kind, int count) {
        frame = session.AddFrame(-1);
        QRandomGenerator rng(42);
        for (int i = 0; i < count; ++i) {
            auto* item = new TVXItem;
            item->SetPath(MakePicture(dir.path(), i, kind));
            item->PosX = int(rng.bounded(ViewWidth - ItemSide / 2)) - ItemSide / 4;
            item->PosY = int(rng.bounded(ViewHeight - ItemSide / 2)) - ItemSide / 4;
            item->SetVisible(true);
            item->SetTrans(kind != skMixed || i % 2 == 1);
            frame->Add(item);
        }
        session.SelectFrame(frame);
        view.ComposeDrawList();
        // The preview is never shown; it gets the size of a full-HD preview.
        preview = std::make_unique<TVXPreview>(session, view, selection);
        preview->resize(ViewWidth, ViewHeight);
    }
};

// The scenes hold widgets, which may not outlive the application object: they are made once and
// left to the end of the process.
Scene& TheScene(TSceneKind kind, int count = ItemCount) {
    static std::map<std::pair<int, int>, Scene*> scenes;
    Scene*& scene = scenes[{kind, count}];
    if (scene == nullptr) scene = new Scene(kind, count);
    return *scene;
}

Scene& TheScene(bool allAlpha) {
    return TheScene(allAlpha ? skAlpha : skMixed);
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
    state.counters["items"] = double(scene.view.DrawList().size());
    state.counters["pixels"] = double(preview.ViewBitmap.width()) * preview.ViewBitmap.height();
}
BENCHMARK(BM_PreviewPaint)->Arg(0)->Arg(1)->ArgName("allAlpha")->Unit(benchmark::kMillisecond);

// A drag of the item in the middle of the stack: each step is a mouse move on the preview and
// the paint that follows. Arguments: the scene (0 mixed, 1 alpha, 2 translucent), the number of
// items (with one, the dragged picture is alone), the zoom in percent (100 or 200), and whether
// the drag snaps with the status bar shown and following the mouse (placing:1).
void BM_PreviewDragPaint(benchmark::State& state) {
    Scene& scene = TheScene(TSceneKind(state.range(0)), int(state.range(1)));
    TVXPreview& preview = *scene.preview;
    const bool placing = state.range(3) != 0;
    preview.SetSnapping(placing);
    if (placing && !scene.statusBar) {
        scene.statusBar =
            std::make_unique<TVXStatusBar>(scene.session, scene.view, preview, scene.selection);
        scene.statusBar->resize(ViewWidth, 24);
        scene.statusBar->show();
    }
    if (scene.statusBar) scene.statusBar->setVisible(placing);
    const int row = int(scene.frame->Count()) / 2;
    TVXItem* item = scene.frame->Items(row);
    scene.selection.Rows = {row};
    preview.ZoomNatural();
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    Paint(preview, screen);
    if (state.range(2) == 200) {
        const QPoint at(int(preview.ViewMap().ViewX(item->PosX)),
                        int(preview.ViewMap().ViewY(item->PosY)));
        preview.SetZoom(VXZoomNatural + 2, at);
        Paint(preview, screen);
    }
    const QPoint start(int(preview.ViewMap().ViewX(item->PosX)) + 1,
                       int(preview.ViewMap().ViewY(item->PosY)) + 1);
    // The right button drags the selection without a hit test (the item may lie under others).
    SendMouse(preview, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    int step = 0;
    const auto dragStep = [&] {
        const QPoint to = start + QPoint(step % 2 ? 0 : 7, step % 2 ? 0 : -3);
        ++step;
        SendMouse(preview, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
        Paint(preview, screen);
    };
    // The first paint of a drag draws the backdrop and the overlay.
    QElapsedTimer first;
    first.start();
    dragStep();
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        dragStep();
        benchmark::DoNotOptimize(screen.constBits());
    }
    if (placing) state.counters["snapped"] = preview.GuideX() || preview.GuideY();
    state.counters["complex_tiles"] = double(preview.DragCache().ComplexTiles());
    state.counters["preparations"] = preview.DragCache().Preparations();
    SendMouse(preview, QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::NoButton);
    preview.ZoomNatural();
    if (!scene.view.ViewDirty() || preview.Dragging) state.SkipWithError("the drag did not run");
}
BENCHMARK(BM_PreviewDragPaint)
    ->Args({skMixed, ItemCount, 100, 0})
    ->Args({skAlpha, ItemCount, 100, 0})
    ->Args({skAlpha, 1, 100, 0})
    ->Args({skAlpha, ItemCount, 200, 0})
    ->Args({skAlpha, 1, 200, 0})
    ->Args({skTranslucent, ItemCount, 100, 0})
    ->Args({skAlpha, ItemCount, 100, 1})
    ->Args({skAlpha, 1, 100, 1})
    ->ArgNames({"scene", "items", "zoom", "placing"})
    ->Unit(benchmark::kMillisecond);

// The off-screen bitmap's format: drawing the items into it and copying it to the screen image
// (opaque, as the platforms give it for an opaque window). RGB32 (the one in use) against
// premultiplied ARGB, for both scenes.
void BM_BitmapFormat(benchmark::State& state) {
    Scene& scene = TheScene(state.range(1) != 0);
    const auto format = state.range(0) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage bitmap(ViewWidth, ViewHeight, format);
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        VXDrawPreview(bitmap, scene.view.DrawList(), {});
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

// The whole repaint alone (background and items into the view bitmap) on a number of threads,
// each drawing horizontal bands; 1 is one thread drawing it all. At 100 %, at 1/2 (the scaled
// copies made before the bands start, on the first paint only) and at 200 %; drawn as each paint
// chooses (painter:0: here row by row, leaving out what opaque pixels above hide) or by the
// painter in bands (painter:1, the way before rows).
void BM_WholeRepaintThreads(benchmark::State& state) {
    Scene& scene = TheScene(skAlpha);
    QImage bitmap(ViewWidth, ViewHeight, VXViewBitmapFormat);
    TVXViewMap map;
    if (state.range(1) == 50) map.Level = VXZoomNatural - 2;  // 1/2
    if (state.range(1) == 200) map.Level = VXZoomNatural + 2; // 2/1
    TVXZoomCache cache;
    if (state.range(2) != 0) cache.SetDrawWay(TVXDrawWay::Painter);
    for (auto _ : state) {
        VXDrawView(bitmap, scene.view.DrawList(), {}, map, cache, int(state.range(0)));
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_WholeRepaintThreads)
    ->ArgsProduct({{1, 2, 4, 8}, {100, 50, 200}, {0, 1}})
    ->ArgNames({"threads", "zoom", "painter"})
    ->UseRealTime()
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
        DrawItemList(painter, scene.view.DrawList());
        painter.end();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_DrawEveryItemWhole)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("allAlpha")
    ->Unit(benchmark::kMillisecond);

// 20,000 items of 128 x 128 with alpha (64 different pictures, each shared by many items, as
// tiles are) spread over eight times the preview in each direction, painted at 1/8, where all of
// them are in view. The first paint makes the scaled-down copies; the others only draw them.
struct TManyItems {
    QTemporaryDir dir;
    TVXSession session{QStringLiteral("newfile.kvt")};
    TVXPreviewState view{session.Document(), session.Pictures()};
    TRowSelection selection;
    std::unique_ptr<TVXPreview> preview;

    TManyItems() {
        TVXList* frame = session.AddFrame(-1);
        std::vector<std::unique_ptr<TVXItem>> sources;
        for (int i = 0; i < 64; ++i) {
            QImage img(128, 128, QImage::Format_ARGB32);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    img.setPixel(x, y,
                                 qRgba(x * 2, y * 2, i * 4,
                                       (x - 64) * (x - 64) + (y - 64) * (y - 64) < 3600 ? 255 : 0));
            const QString path = dir.filePath(QStringLiteral("t%1.png").arg(i));
            img.save(path, "PNG", 10);
            sources.push_back(std::make_unique<TVXItem>());
            sources.back()->SetPath(path);
            sources.back()->SetVisible(true);
        }
        QRandomGenerator rng(5);
        for (int i = 0; i < 20000; ++i) {
            auto* item = new TVXItem;
            item->Assign(*sources[size_t(i % 64)]);
            item->PosX = int(rng.bounded(ViewWidth * 8 - 128));
            item->PosY = int(rng.bounded(ViewHeight * 8 - 128));
            frame->Add(item);
        }
        view.ComposeDrawList();
        preview = std::make_unique<TVXPreview>(session, view, selection);
        preview->resize(ViewWidth, ViewHeight);
    }
};

TManyItems& ManyItems() {
    static TManyItems* scene = new TManyItems;
    return *scene;
}

void BM_PreviewPaintOneEighth(benchmark::State& state) {
    TManyItems& scene = ManyItems();
    TVXPreview& preview = *scene.preview;
    preview.SetZoom(0, QPoint(0, 0));
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    QElapsedTimer first;
    first.start();
    Paint(preview, screen);
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        Paint(preview, screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["items"] = double(scene.view.DrawList().size());
    preview.ZoomNatural();
}
BENCHMARK(BM_PreviewPaintOneEighth)->Unit(benchmark::kMillisecond);

// For comparison: the same scene painted at 1/8 by scaling every whole picture as it is drawn.
void BM_PaintOneEighthScalingEveryPicture(benchmark::State& state) {
    TManyItems& scene = ManyItems();
    QImage bitmap(ViewWidth, ViewHeight, VXViewBitmapFormat);
    for (auto _ : state) {
        bitmap.fill(VXViewBackground);
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(0.125, 0.125);
        DrawItemList(painter, scene.view.DrawList());
        painter.end();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_PaintOneEighthScalingEveryPicture)->Iterations(3)->Unit(benchmark::kMillisecond);

// Zooming through every level and scrolling, a paint after each, with the picture files of the
// 200 alpha pictures deleted: a decode would fail and empty the item. `changed_pictures` counts
// the items whose picture is not the one decoded at the start.
void BM_ZoomAndScroll(benchmark::State& state) {
    Scene& scene = TheScene(skAlpha);
    TVXPreview& preview = *scene.preview;
    scene.selection.ClearSelection();
    QDir files(scene.dir.path());
    for (const QString& name : files.entryList(QDir::Files))
        files.remove(name);
    std::vector<qint64> keys;
    for (const TVXItem* item : scene.view.DrawList())
        keys.push_back(item->Picture.Drawable().cacheKey());
    QImage screen(ViewWidth, ViewHeight, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        preview.SetZoom(step % VXZoomLevelCount, QPoint(ViewWidth / 2, ViewHeight / 2));
        preview.ScrollTo(preview.ViewMap().ScrollX + (step % 2 ? 97 : -97),
                         preview.ViewMap().ScrollY + 53);
        ++step;
        Paint(preview, screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    int changed = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const QImage& picture = scene.view.DrawList()[i]->Picture.Drawable();
        changed += picture.isNull() || picture.cacheKey() != keys[i];
    }
    state.counters["changed_pictures"] = changed;
    state.counters["files_left"] = double(files.entryList(QDir::Files).size());
    preview.ZoomNatural();
}
BENCHMARK(BM_ZoomAndScroll)->Iterations(48)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return VXBenchMain<QApplication>(argc, argv);
}
