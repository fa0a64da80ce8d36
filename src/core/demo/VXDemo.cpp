/*
 * Paints sample pictures in memory and writes them, together with a project file that arranges
 * them in frames. DemoFrames is the one table behind this: DemoProjectFiles takes the file names
 * from it and MakeDemoProject the contents, so the test for existing files covers what will be
 * written. That test runs over all names before the first picture is saved. Each picture is then
 * saved and loaded back through its frame item, and the project file comes last. An error on the
 * way is thrown, and files written by then stay in the folder.
 */
#include "VXDemo.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXExport.h"
#include "VXPicItems.h"
#include "VXProject.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <functional>
#include <vector>

namespace {

constexpr int SceneWidth = 320;
constexpr int SceneHeight = 240;
// The bitmap's colour key: its bottom-left pixel, as the picture layer reads it.
const QColor KeyMagenta(255, 0, 255);

using TDraw = std::function<void(QPainter&)>;

QImage Draw(int width, int height, const QColor& fill, const TDraw& draw) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the fill is needed even where the drawing covers
    // everything. For pictures with alpha it is transparent.
    image.fill(fill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting has to be finished before the image is handed out, as an active painter still holds
    // on to it.
    p.end();
    return image;
}

QImage Sky() {
    return Draw(SceneWidth, SceneHeight, Qt::white, [](QPainter& p) {
        // The gradient ends at y 170; below that its last colour continues. The hills reach past
        // the picture and are clipped, and the strip from 205 is 35 high to meet the bottom edge
        // at 240.
        QLinearGradient sky(0, 0, 0, 170);
        sky.setColorAt(0, QColor(70, 130, 220));
        sky.setColorAt(1, QColor(190, 225, 250));
        p.fillRect(0, 0, SceneWidth, SceneHeight, sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 215, 80));
        p.drawEllipse(QPointF(270, 45), 22, 22);
        p.setBrush(QColor(110, 170, 90));
        p.drawEllipse(QRectF(-80, 150, 280, 160));
        p.setBrush(QColor(80, 150, 70));
        p.drawEllipse(QRectF(120, 165, 300, 150));
        p.fillRect(0, 205, SceneWidth, 35, QColor(90, 160, 75));
    });
}

// A house on the key colour; drawn without smoothing so that no edge pixel is almost the key.
QImage House() {
    QImage image = Draw(120, 100, KeyMagenta, [](QPainter& p) {
        // Draw has switched smoothing on, so it is switched off again here; blended edge pixels
        // would differ from the key and remain as a magenta fringe.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 225, 190));
        // The wall starts at x 15, which leaves the bottom-left pixel in the key colour. Painting
        // over that corner would change the key.
        p.drawRect(15, 45, 90, 55);
        p.setBrush(QColor(190, 60, 50));
        p.drawPolygon(QPolygon({{5, 48}, {60, 5}, {115, 48}}));
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(50, 68, 20, 32);
        p.setBrush(QColor(150, 200, 240));
        p.drawRect(25, 58, 18, 16);
        p.drawRect(78, 58, 18, 16);
    });
    // RGB32 carries no alpha, so transparency can come only from the key colour.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Tree() {
    return Draw(70, 100, Qt::transparent, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 75, 40));
        // The trunk starts at y 55 and the crown reaches down to 65, so the crown, drawn later,
        // hides the joint.
        p.drawRect(QRectF(29, 55, 12, 45));
        QRadialGradient crown(QPointF(30, 30), 38);
        crown.setColorAt(0, QColor(60, 170, 60));
        crown.setColorAt(1, QColor(20, 110, 40));
        p.setBrush(crown);
        p.drawEllipse(QRectF(3, 3, 64, 62));
    });
}

// Soft edges: the alpha falls off towards the outline.
QImage Cloud() {
    return Draw(140, 60, Qt::transparent, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (const QRectF& r :
             {QRectF(5, 20, 60, 36), QRectF(35, 5, 60, 50), QRectF(75, 18, 60, 38)}) {
            // The radius is half the width, 30 for each puff: alpha is 220 at 21 pixels from the
            // centre and 0 at 30.
            QRadialGradient puff(r.center(), r.width() / 2);
            puff.setColorAt(0, QColor(255, 255, 255, 250));
            puff.setColorAt(0.7, QColor(250, 250, 255, 220));
            puff.setColorAt(1, QColor(240, 240, 250, 0));
            p.setBrush(puff);
            p.drawEllipse(r);
        }
    });
}

// An even half-transparent disc: what lies under it shows through.
QImage Glass() {
    return Draw(80, 80, Qt::transparent, [](QPainter& p) {
        // The 3 pixel pen is centred on the outline, so the ring spans 0.5 to 79.5 and just fits
        // the 80 pixel image.
        p.setPen(QPen(QColor(200, 40, 120, 230), 3));
        p.setBrush(QColor(230, 60, 150, 128));
        p.drawEllipse(QRectF(2, 2, 76, 76));
    });
}

QImage Night() {
    // The fill itself is the night: alpha 150 of 255 over an image as large as the sky darkens the
    // whole scene but lets it show through.
    return Draw(SceneWidth, SceneHeight, QColor(10, 20, 60, 150), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 220));
        for (const QPointF& star : {QPointF(30, 25), QPointF(90, 60), QPointF(150, 20),
                                    QPointF(210, 70), QPointF(300, 110), QPointF(60, 110)})
            p.drawEllipse(star, 1.6, 1.6);
        // Radius 18 against the sun's 22 leaves a darkened rim of the sun around the moon.
        p.drawEllipse(QPointF(270, 45), 18, 18); // the moon where the sun was
    });
}

// One picture of the table. The extension of File decides the format it is saved in, and Make is
// called only when the picture is written.
struct TDemoPicture {
    const char* File;
    QImage (*Make)();
    int X;
    int Y;
    bool Trans;
    const char* Memo1;
    const char* Memo2;
    const char* Memo3;
};

struct TDemoFrame {
    const char* Name;
    bool Visible;
    std::vector<TDemoPicture> Pictures;
};

// Built on the first call and shared afterwards. File names are read as Latin-1 but frame names
// and memos as UTF-8, so a file name has to stay within ASCII.
const std::vector<TDemoFrame>& DemoFrames() {
    static const std::vector<TDemoFrame> frames = {
        {"背景",
         true,
         {{"sky.jpg", Sky, 0, 0, false, "空と丘の背景", "JPEG・不透明", "一番下のフレームです"}}},
        {"建物",
         true,
         {{"house.bmp", House, 30, 110, true, "赤い屋根の家", "BMP・透過色（マゼンタ）",
           "透過:色の欄で透過を切り替えられます"},
          {"tree.png", Tree, 200, 115, true, "木", "PNG・アルファ付き",
           "ドラッグで位置を変えられます"}}},
        {"前景",
         true,
         {{"cloud.png", Cloud, 120, 15, true, "雲", "PNG・縁が半透明", ""},
          {"glass.png", Glass, 110, 140, true, "色ガラス", "PNG・アルファ50%",
           "下の家と丘が透けて見えます"}}},
        {"夜",
         false,
         {{"night.png", Night, 0, 0, true, "夜の覆い", "PNG・半透明",
           "フレーム「夜」を表示すると夜景になります"}}},
    };
    return frames;
}

const QString ProjectName = QStringLiteral("demo.kvt");

void SavePicture(const QImage& image, const QString& path) {
    if (path.endsWith(QLatin1String(".png"))) {
        WritePngFile(image, path);
        return;
    }
    // Whatever is neither .png nor .jpg is saved as BMP. The 92 is the quality setting of the
    // JPEG.
    const QByteArray format = path.endsWith(QLatin1String(".jpg")) ? "JPG" : "BMP";
    if (!image.save(path, format.constData(), 92)) throw EVXError(VXWriteError(path));
}

} // namespace

QStringList DemoProjectFiles() {
    QStringList files;
    for (const TDemoFrame& frame : DemoFrames())
        for (const TDemoPicture& picture : frame.Pictures)
            files << QString::fromLatin1(picture.File);
    files << ProjectName;
    return files;
}

QString MakeDemoProject(const QString& dir) {
    if (!QDir().mkpath(dir)) throw EVXError(rsMakeFolderError.arg(dir) + VXWriteFailReason(dir));
    // Made absolute, so the paths given to the items do not depend on the working directory.
    const QString base =
        IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath()));
    for (const QString& file : DemoProjectFiles())
        if (QFileInfo::exists(base + file)) throw EVXError(rsDemoFileExists.arg(base + file));

    TVXFrames frames;
    for (const TDemoFrame& def : DemoFrames()) {
        TVXList* frame = frames.AddFrame(-1);
        frame->Name = QString::fromUtf8(def.Name);
        // Hiding is done on the frame alone; its items are still made visible below, which loads
        // them too.
        frame->Visible = def.Visible;
        for (const TDemoPicture& pic : def.Pictures) {
            const QString path = base + QString::fromLatin1(pic.File);
            // The file has to be on disk before the item is added and loaded from it.
            SavePicture(pic.Make(), path);
            const qsizetype index = AddPictureItem(frame, path);
            if (index < 0) throw EVXError(TVXPicture::LoadError(path));
            TVXItem* item = frame->Items(index);
            item->SetVisible(true); // loads the picture, and with it the bitmap's colour key
            if (!item->Loaded) throw EVXError(TVXPicture::LoadError(path));
            // Follows the loading, which supplies the colour key that the house's transparency
            // needs.
            item->SetTrans(pic.Trans);
            item->PosX = pic.X;
            item->PosY = pic.Y;
            item->Memo1 = QString::fromUtf8(pic.Memo1);
            item->Memo2 = QString::fromUtf8(pic.Memo2);
            item->Memo3 = QString::fromUtf8(pic.Memo3);
        }
    }
    const QString project = base + ProjectName;
    // Written after all pictures, so a failure among them leaves no project file that refers to
    // missing ones.
    WriteProjectFile(frames, project);
    return project;
}
