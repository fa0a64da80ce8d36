#include "VXImageView.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXIniPairs.h"
#include "VXLayoutFile.h"
#include "VXLayoutUtils.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------------------- placement rule

QRect VXFitPictureRect(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    const qint64 pw = picture.width(), ph = picture.height();
    const qint64 aw = area.width(), ah = area.height();
    qint64 w = pw, h = ph;
    if (pw > aw || ph > ah) {
        // The side that limits the scale takes the area's size; the other is rounded.
        if (pw * ah >= ph * aw) {
            w = aw;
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
    FScaled = QImage();
    update();
}

void TVXImagePic::Clear() {
    FImage = QImage();
    FScaled = QImage();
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
    if (FScaled.size() != r.size())
        FScaled = FImage.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    canvas.drawImage(r.topLeft(), FScaled);
}

// ---------------------------------------------------------------------------- TFormImageView

TFormImageView::TFormImageView(QWidget* parent, const QString& geometryFile)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      GeometryFile(geometryFile) {
    setObjectName(QStringLiteral("FormImageView"));
    setWindowTitle(rsImageViewCaption);
    // Small enough for any use, large enough to grab again.
    setMinimumSize(32, 16);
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
        PicPath = path;
        TVXPicture picture;
        if (!picture.LoadFromFile(path)) throw EVXError(TVXPicture::LoadError(path));
        ImagePic->SetPicture(picture);
    } else {
        PicPath.clear();
        ImagePic->Clear();
    }
    setWindowTitle(rsImageViewCaption + rsTitleSeparator + ExtractFileNameW(path));
    VXFitCaption(this);
}

void TFormImageView::LoadGeometry() {
    if (GeometryFile.isEmpty() || !FileExistsW(GeometryFile)) return;
    TVXIniPairs file;
    if (!file.LoadFromFile(GeometryFile)) return;
    // A value that is missing or no number keeps the current one.
    const QRect now = frameGeometry();
    const QRect r = VXPlaceOnScreens(file.ReadInteger(QStringLiteral("Left"), now.left()),
                                     file.ReadInteger(QStringLiteral("Top"), now.top()),
                                     file.ReadInteger(QStringLiteral("Width"), now.width()),
                                     file.ReadInteger(QStringLiteral("Height"), now.height()));
    move(r.topLeft());
    FPendingOuter = r.size();
    ApplyOuterSize();
}

bool TFormImageView::SaveGeometry() const {
    if (GeometryFile.isEmpty()) return false;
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
    if (margins != QSize(0, 0)) FPendingOuter = QSize();
    resize(outer - margins);
}

bool TFormImageView::event(QEvent* event) {
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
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
