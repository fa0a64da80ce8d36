#include "VXImageView.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXFileNames.h"
#include "VXIniPairs.h"
#include "VXLayoutUtils.h"
#include "VXScreenPlace.h"
#include "VXZoom.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

// ---------------------------------------------------------------------------- placement rule

QRect VXFitPictureRect(QSize picture, QSize area) {
    // An empty picture or area gives an empty rectangle, which also keeps the divisions below from
    // dividing by zero.
    if (picture.isEmpty() || area.isEmpty()) return {};
    // 64 bits, because the products of two sides below can exceed an int.
    const qint64 pw = picture.width(), ph = picture.height();
    const qint64 aw = area.width(), ah = area.height();
    qint64 w = pw, h = ph;
    // A picture that fits keeps its own size; it is never enlarged here.
    if (pw > aw || ph > ah) {
        // The side that limits the scale takes the area's size; the other is rounded.
        if (pw * ah >= ph * aw) {
            // A 400 x 300 picture in a 200 x 200 area: 400 * 200 >= 300 * 200, so the width
            // becomes 200 and the height (120000 + 400) / 800 = 150, placed at 0, 25.
            w = aw;
            // Adding half the divisor rounds to the nearest pixel. The lower bound of 1 keeps a
            // very flat picture visible: 1000 x 1 in a width of 100 would otherwise get height 0.
            h = std::clamp<qint64>((2 * ph * aw + pw) / (2 * pw), 1, ah);
        } else {
            h = ah;
            w = std::clamp<qint64>((2 * pw * ah + ph) / (2 * ph), 1, aw);
        }
    }
    return QRect(int((aw - w) / 2), int((ah - h) / 2), int(w), int(h));
}

// ---------------------------------------------------------------------------- TVXImagePic

TVXImagePic::TVXImagePic(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ImagePic"));
}

void TVXImagePic::SetPicture(const TVXPicture& picture) {
    FImage = picture.Drawable();
    // The scaled copy has to go with the old picture: paintEvent compares only sizes and would
    // show the old pixels for a new picture of the same fitted size.
    FScaled = QImage();
    FLevel = -1;
    update();
}

void TVXImagePic::Clear() {
    FImage = QImage();
    FScaled = QImage();
    FLevel = -1;
    update();
}

QRect TVXImagePic::PictureRect() const {
    return FLevel < 0 ? VXFitPictureRect(FImage.size(), size()) : FZoomed;
}

void TVXImagePic::Zoom(int steps, QPoint anchor) {
    if (FImage.isNull() || steps == 0) return;
    // Taken before FLevel changes, since the anchor's place in the picture is measured against the
    // rectangle now on screen.
    const QRect was = PictureRect();
    if (was.isEmpty()) return;
    // The levels above the fitted size, counted from there.
    const auto above = [this](int level, const QRect& fitted) {
        const TVXZoom z = VXZoomLevels[level];
        // Compares the level's scale with the fitted one without dividing. For a picture 400 wide
        // fitted to 200, a level of 1/2 gives 400 > 400 and does not count as above; 1/1 does.
        return z.Num * FImage.width() > z.Den * fitted.width();
    };
    const QRect fitted = VXFitPictureRect(FImage.size(), size());
    int level = FLevel;
    if (level < 0) {
        // The fitted size is the smallest there is, so zooming out from it does nothing.
        if (steps < 0) return;
        // Finds the first level larger than the fitted size, which relies on the table rising.
        // Reaching that level uses up one step, hence the decrement after the loop.
        level = 0;
        while (level < VXZoomLevelCount - 1 && !above(level, fitted))
            ++level;
        --steps;
    }
    level = std::min(level + steps, VXZoomLevelCount - 1);
    // Stepping down to the fitted size or below it returns to fitting, so the picture follows the
    // window's size again.
    if (level < 0 || !above(level, fitted)) {
        ZoomFit();
        return;
    }
    // The picture point under the anchor stays there.
    const TVXZoom z = VXZoomLevels[level];
    const qint64 width = std::max<qint64>(1, FImage.width() * z.Num / z.Den);
    const qint64 height = std::max<qint64>(1, FImage.height() * z.Num / z.Den);
    // With the picture at x 10, 200 wide, and the anchor at 60, fx is 0.25. At a new width of 800
    // the left edge goes to 60 - 200 = -140, and the same point is again at 60.
    const double fx = double(anchor.x() - was.x()) / was.width();
    const double fy = double(anchor.y() - was.y()) / was.height();
    FLevel = level;
    FZoomed = QRect(int(anchor.x() - fx * double(width)), int(anchor.y() - fy * double(height)),
                    int(std::min<qint64>(width, 1 << 30)), int(std::min<qint64>(height, 1 << 30)));
    // Place may still shift the picture to close a gap at an edge; the anchor point then moves
    // with it.
    Place();
}

void TVXImagePic::ZoomFit() {
    FLevel = -1;
    update();
}

void TVXImagePic::Place() {
    // A side shorter than the area is centred; a longer one may move only as far as leaves no gap.
    // Length 500 in an area of 300 allows positions from -200 to 0.
    const auto fit = [](int pos, int length, int area) {
        return length <= area ? (area - length) / 2 : std::clamp(pos, area - length, 0);
    };
    FZoomed.moveTo(fit(FZoomed.x(), FZoomed.width(), width()),
                   fit(FZoomed.y(), FZoomed.height(), height()));
    update();
}

void TVXImagePic::paintEvent(QPaintEvent*) {
    if (FImage.isNull()) return;
    const QRect r = PictureRect();
    if (r.isEmpty()) return;
    QPainter canvas(this);
    if (r.size() == FImage.size()) {
        canvas.drawImage(r.topLeft(), FImage);
        return;
    }
    if (r.width() > FImage.width()) {
        // Enlarged pixel by pixel: only the part in view.
        const QRect shown = r.intersected(rect());
        // Picture pixels per widget pixel, used to turn the visible part back into the matching
        // part of the picture.
        const double sx = double(FImage.width()) / r.width();
        const double sy = double(FImage.height()) / r.height();
        const QRectF source((shown.x() - r.x()) * sx, (shown.y() - r.y()) * sy, shown.width() * sx,
                            shown.height() * sy);
        canvas.drawImage(QRectF(shown), FImage, source);
        return;
    }
    // Smooth scaling is costly, so the result is kept and made anew only when the target size
    // changes; dragging and plain repaints reuse it.
    if (FScaled.size() != r.size())
        FScaled = FImage.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    canvas.drawImage(r.topLeft(), FScaled);
}

void TVXImagePic::resizeEvent(QResizeEvent*) {
    // The fitted rectangle is worked out at each paint, so only a zoomed one needs placing again.
    if (FLevel >= 0) Place();
}

void TVXImagePic::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // A wheel notch is 120 units, and finer devices send less. The rest is carried over: three
    // events of 50 make 150, which gives one step and leaves 30.
    FWheel += event->angleDelta().y();
    const int steps = FWheel / 120;
    FWheel -= steps * 120;
    Zoom(steps, event->position().toPoint());
    event->accept();
}

void TVXImagePic::mousePressEvent(QMouseEvent* event) {
    FDragFrom = event->position().toPoint();
}

void TVXImagePic::mouseMoveEvent(QMouseEvent* event) {
    if (FLevel < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    FZoomed.translate(at - FDragFrom);
    // Each move is measured from the last one, so after a push against an edge the picture follows
    // at once when the mouse turns back.
    FDragFrom = at;
    Place();
}

// ---------------------------------------------------------------------------- TFormImageView

TFormImageView::TFormImageView(QWidget* parent, const QString& geometryFile,
                               const QString& readFile)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      GeometryFile(geometryFile), GeometryReadFile(readFile.isEmpty() ? geometryFile : readFile) {
    setObjectName(QStringLiteral("FormImageView"));
    setWindowTitle(rsImageViewCaption);
    // Small enough for any use, large enough to grab again.
    setMinimumSize(32, 16);
    // Size and place have to be set before FormCreate, because LoadGeometry falls back on them.
    resize(209, 122);
    move(0, 0);
    FormCreate();
}

TFormImageView::~TFormImageView() {
    FormDestroy();
}

void TFormImageView::FormCreate() {
    ImagePic = new TVXImagePic(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImagePic);
    LoadGeometry();
}

void TFormImageView::FormDestroy() {
    // Runs at program end: a file that cannot be written is given up quietly.
    SaveGeometry();
}

void TFormImageView::ShowPicture(const QString& path) {
    if (path == PicPath) return;
    if (FileExistsW(path)) {
        // Noted before loading, so a file that cannot be read throws once and not again for
        // repeated calls with its path. The picture shown before stays.
        PicPath = path;
        TVXPicture picture;
        if (!picture.LoadFromFile(path)) throw EVXError(TVXPicture::LoadError(path));
        ImagePic->SetPicture(picture);
    } else {
        // With the path forgotten, a file that appears later is loaded by the next call.
        PicPath.clear();
        ImagePic->Clear();
    }
    // The size stays the user's: a long name is cut in the caption rather than widen the window.
    setWindowTitle(rsImageViewCaption + rsTitleSeparator + VXDisplayName(ExtractFileNameW(path)));
}

void TFormImageView::LoadGeometry() {
    if (GeometryReadFile.isEmpty() || !FileExistsW(GeometryReadFile)) return;
    TVXIniPairs file;
    if (!file.LoadFromFile(GeometryReadFile)) return;
    // A value that is missing or no number keeps the current one.
    const QRect now = frameGeometry();
    const int left = file.ReadInteger(QStringLiteral("Left"), now.left());
    const int top = file.ReadInteger(QStringLiteral("Top"), now.top());
    const QRect r =
        VXPlaceOnScreens(left, top, file.ReadInteger(QStringLiteral("Width"), now.width()),
                         file.ReadInteger(QStringLiteral("Height"), now.height()),
                         VXAvailableScreens(), {}, minimumSize());
    // A file that names no place leaves the first showing next to the main window.
    const auto isNumber = [&file](const QString& key) {
        return file.ReadInteger(key, 0) == file.ReadInteger(key, 1);
    };
    if (isNumber(QStringLiteral("Left")) || isNumber(QStringLiteral("Top"))) FPlaceBeside = false;
    move(r.topLeft());
    FPendingOuter = r.size();
    ApplyOuterSize();
}

bool TFormImageView::SaveGeometry() const {
    if (GeometryFile.isEmpty()) return false;
    // A window never shown nor placed has no place of its own to keep.
    if (FPlaceBeside) return true;
    const QRect r = frameGeometry();
    TVXIniPairs file;
    file.WriteInteger(QStringLiteral("Left"), r.left());
    file.WriteInteger(QStringLiteral("Top"), r.top());
    file.WriteInteger(QStringLiteral("Width"), r.width());
    file.WriteInteger(QStringLiteral("Height"), r.height());
    return file.SaveToFile(GeometryFile);
}

void TFormImageView::ApplyOuterSize() {
    // The stored size includes the window frame, which is known only once the window is on
    // screen; until then the client takes the whole size.
    const QSize margins = frameGeometry().size() - size();
    const QSize outer = FPendingOuter;
    resize(outer - margins);
    if (margins == QSize(0, 0)) return;
    FPendingOuter = QSize();
    // With the frame known, the minimum size may have made the window larger than was read.
    VXMoveOnScreens(this, frameGeometry().topLeft());
}

void TFormImageView::PlaceBesideOwner() {
    FPlaceBeside = false;
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) return;
    const QSize outer = size().grownBy(VXFrameMargins(this));
    VXMoveOnScreens(this,
                    VXPlaceBeside(outer, owner->frameGeometry(), VXAvailableScreens()).topLeft());
}

namespace {

// Ctrl+0, from the keypad too.
bool IsFitKey(const QEvent* event) {
    // The cast holds only for key events, so the caller tests the type first.
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_0 &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

bool TFormImageView::event(QEvent* event) {
    // Ctrl+0 fits the picture here. Shortcuts of the main window reach into its tool windows,
    // so the key is claimed before any shortcut sees it.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        IsFitKey(event)) {
        if (event->type() == QEvent::KeyPress) ImagePic->ZoomFit();
        event->accept();
        return true;
    }
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        if (FPlaceBeside) PlaceBesideOwner();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
        if (FPendingOuter.isValid() && isVisible() && frameGeometry().size() != size())
            ApplyOuterSize();
        break;
    case QEvent::Hide:
        FPendingOuter = QSize();
        break;
    default:
        break;
    }
    return result;
}
