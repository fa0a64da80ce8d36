#pragma once
// The image view window: shows the picture of the selected item or search hit. A tool window of
// the main window, created hidden at program start; it remembers its place and size in a small
// geometry file.
#include "VXPicture.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// Where a picture of size `picture` is drawn in an area of size `area`: at natural size when it
// fits, otherwise scaled down to the largest size that fits with its aspect ratio kept (each side
// rounded to the nearest pixel, at least 1); never enlarged; centred. Empty when either is empty.
QRect VXFitPictureRect(QSize picture, QSize area);

// The picture control: paints one picture by the rule above; without a picture it paints nothing,
// so the window's background shows.
class TVXImagePic : public QWidget {
    Q_OBJECT
public:
    explicit TVXImagePic(QWidget* parent = nullptr);

    // Takes over the picture's drawable image.
    void SetPicture(const TVXPicture& picture);
    void Clear();
    bool IsEmpty() const { return FImage.isNull(); }
    QSize PictureSize() const { return FImage.size(); }
    // Where the picture is drawn, in this control's coordinates.
    QRect PictureRect() const { return VXFitPictureRect(FImage.size(), size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FImage;
    QImage FScaled; // FImage at the last scaled-down size, so that a repaint does not rescale
};

class TFormImageView : public QWidget {
    Q_OBJECT
public:
    // geometryFile: the file that holds the window's place and size; empty for none.
    explicit TFormImageView(QWidget* parent = nullptr, const QString& geometryFile = {});
    ~TFormImageView() override;

    // Shows the picture at path, whether the window is on screen or not. The same path as last
    // time does nothing at all. A picture that cannot be decoded raises EVXError and leaves the
    // picture and caption shown before.
    void ShowPicture(const QString& path);

    void LoadGeometry();
    // Returns false when the file could not be written; nothing is thrown.
    bool SaveGeometry() const;

    QString PicPath;
    TVXImagePic* ImagePic = nullptr;
    const QString GeometryFile;

protected:
    bool event(QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ApplyOuterSize();

    // The outer size read from the geometry file, until the window frame is known and the client
    // size can be set from it.
    QSize FPendingOuter;
};
