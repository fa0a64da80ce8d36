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
// so the window's background shows. Ctrl + wheel zooms in along the preview's ladder around the
// mouse (pixel by pixel from 100 %), and back down to the fitted view; dragging with the left
// button moves a picture larger than the control.
class TVXImagePic : public QWidget {
    Q_OBJECT
public:
    explicit TVXImagePic(QWidget* parent = nullptr);

    // Takes over the picture's drawable image, fitted.
    void SetPicture(const TVXPicture& picture);
    void Clear();
    bool IsEmpty() const { return FImage.isNull(); }
    QSize PictureSize() const { return FImage.size(); }
    // Where the picture is drawn, in this control's coordinates.
    QRect PictureRect() const;

    // The zoom level, or -1 while the picture is fitted by the rule above.
    int ZoomLevel() const { return FLevel; }
    // `steps` levels up (or down, when negative) around the control's point `anchor`; below the
    // fitted size the picture is fitted again.
    void Zoom(int steps, QPoint anchor);
    void ZoomFit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Keeps a zoomed picture covering the control where it is larger, centred where smaller.
    void Place();

    QImage FImage;
    QImage FScaled; // FImage at the last scaled-down size, so that a repaint does not rescale
    int FLevel = -1;
    QRect FZoomed; // while zoomed: where the picture lies
    QPoint FDragFrom;
    int FWheel = 0; // wheel turns towards the next step
};

class TFormImageView : public QWidget {
    Q_OBJECT
public:
    // geometryFile: the file that holds the window's place and size; empty for none.
    // geometryFile is written at the end; readFile, when given, is read in its place.
    explicit TFormImageView(QWidget* parent = nullptr, const QString& geometryFile = {},
                            const QString& readFile = {});
    ~TFormImageView() override;

    // Shows the picture at path, whether the window is on screen or not. The same path as last
    // time does nothing at all. A picture that cannot be decoded raises EVXError and leaves the
    // picture and caption shown before.
    void ShowPicture(const QString& path);

    void LoadGeometry();
    // Returns false when the file could not be written; nothing is thrown. A window that was
    // never shown and read no place writes nothing.
    bool SaveGeometry() const;

    QString PicPath;
    TVXImagePic* ImagePic = nullptr;
    const QString GeometryFile;
    const QString GeometryReadFile;

protected:
    bool event(QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ApplyOuterSize();
    void PlaceBesideOwner();

    // No place was read from the geometry file and the window has not been shown yet: its first
    // showing puts it next to the main window.
    bool FPlaceBeside = true;

    // The outer size read from the geometry file, until the window frame is known and the client
    // size can be set from it.
    QSize FPendingOuter;
};
