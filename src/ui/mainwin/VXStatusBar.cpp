/*
 * Fills the labels of the status bar from the preview, the draw list and the current frame.
 * Pointer moves refresh the position, colour and item labels; a change of view or document
 * refreshes everything. The colour is computed here by blending the draw list at one pixel, while
 * the item name comes from the preview's hit test. FOrigin holds the corner the selection had when
 * it was made, and the offset label shows the distance from it, so SelectionChanged has to be
 * called for each new selection to restart that count.
 */
#include "VXStatusBar.h"

#include "VXAlign.h"
#include "VXItemSelection.h"
#include "VXPicItems.h"
#include "VXPreview.h"
#include "VXPreviewState.h"
#include "VXSession.h"

#include <QLabel>

#include <algorithm>
#include <climits>

namespace {

// Adds the plus sign that QString::number leaves out: 5 gives "+5", -5 gives "-5" and 0 stays "0".
QString Signed(qint64 v) {
    return v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
}

// A label that keeps the widest text it showed, so that the ones after it do not jump about.
QLabel* NewLabel(QStatusBar* bar, const char* name, const QString& sample) {
    auto* label = new QLabel(rsStatusNone, bar);
    label->setObjectName(QString::fromLatin1(name));
    // The sample text sets the minimum once, plus 8 pixels of room; a longer text can still ask
    // for more.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(sample) + 8);
    bar->addWidget(label);
    return label;
}

// Skips equal text, since this runs on every pointer move and a new text costs a layout and
// repaint.
void SetText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

} // namespace

QRgb VXCompositeAt(const std::vector<TVXItem*>& list, qint64 x, qint64 y) {
    // Premultiplied source-over, bottom first.
    quint32 a = 0, r = 0, g = 0, b = 0;
    for (const TVXItem* item : list) {
        if (item == nullptr || item->Picture.IsEmpty()) continue;
        const qint64 px = x - item->PosX, py = y - item->PosY;
        const QImage& image = item->Picture.Drawable();
        // px and py are relative to the item's corner, so a picture that does not reach this pixel
        // is skipped before its scan line is touched.
        if (image.isNull() || px < 0 || py < 0 || px >= image.width() || py >= image.height())
            continue;
        QRgb s = 0;
        if (image.format() == QImage::Format_RGB32 ||
            image.format() == QImage::Format_ARGB32_Premultiplied)
            s = reinterpret_cast<const QRgb*>(image.constScanLine(int(py)))[px];
        else
            s = qPremultiply(image.pixel(int(px), int(py)));
        // The top byte of an RGB32 pixel carries no alpha, so it is forced to 255 to make the
        // picture opaque.
        if (image.format() == QImage::Format_RGB32) s |= 0xFF000000u;
        const quint32 sa = qAlpha(s), keep = 255 - sa;
        // Adding 127 rounds the division to nearest. Half-transparent red (alpha 128, red 128)
        // over opaque white has keep 127: the white contributes (255 * 127 + 127) / 255 = 127,
        // giving alpha 255, red 255, green 127 and blue 127.
        a = sa + (a * keep + 127) / 255;
        r = qRed(s) + (r * keep + 127) / 255;
        g = qGreen(s) + (g * keep + 127) / 255;
        b = qBlue(s) + (b * keep + 127) / 255;
    }
    // The clamp stops a channel above 255, possible when a colour exceeds its alpha, from spilling
    // into its neighbour in qRgba.
    return qUnpremultiply(qRgba(int(std::min(r, 255u)), int(std::min(g, 255u)),
                                int(std::min(b, 255u)), int(std::min(a, 255u))));
}

TVXStatusBar::TVXStatusBar(TVXSession& session, TVXPreviewState& state, TVXPreview& preview,
                           TVXItemSelection& selection, QWidget* parent)
    : QStatusBar(parent), FSession(session), FState(state), FPreview(preview),
      FSelection(selection) {
    setObjectName(QStringLiteral("StatusBarMain"));
    setSizeGripEnabled(false);
    // The labels never widen the window: where it is narrow the last ones are cut off.
    setMinimumWidth(1);
    LabelPos = NewLabel(this, "StatusPos", rsStatusPos.arg(-99999).arg(-99999));
    LabelColor = NewLabel(this, "StatusColor", rsStatusColor.arg(QStringLiteral("DDDDDDDD")));
    LabelSelection = NewLabel(this, "StatusSelection",
                              rsStatusSelection.arg(9999).arg(9999).arg(-9999).arg(-9999));
    LabelOffset = NewLabel(this, "StatusOffset", rsStatusOffset.arg(-9999).arg(-9999));
    LabelZoom = NewLabel(this, "StatusZoom", QStringLiteral("1600%"));
    LabelItem = NewLabel(this, "StatusItem", QStringLiteral("picture_0000.png (フレーム1)"));
    connect(&preview, &TVXPreview::PointerMoved, this, [this] { RefreshPointer(); });
    connect(&preview, &TVXPreview::ViewChanged, this, [this] { Refresh(); });
    connect(&session.Document(), &TVXDocument::Changed, this, [this] { Refresh(); });
    Refresh();
}

// Clearing FOrigin first means that a selection without bounds leaves no old corner behind; with
// bounds the offset starts at 0, 0.
void TVXStatusBar::SelectionChanged() {
    qint64 bounds[4];
    FOrigin.reset();
    if (SelectionBounds(bounds)) FOrigin = {bounds[0], bounds[1]};
    RefreshSelection();
}

void TVXStatusBar::Refresh() {
    RefreshPointer();
    RefreshSelection();
    SetText(LabelZoom, VXZoomText(FPreview.ZoomLevel()));
}

void TVXStatusBar::RefreshPointer() {
    qint64 x = 0, y = 0;
    // A stale draw list is left to the preview's next paint; the labels wait for the next move.
    if (FState.DrawListDirty()) return;
    // With no pixel under the pointer, all three pointer labels are reset together so none keeps
    // an old value.
    if (!FPreview.PointerPixel(x, y)) {
        SetText(LabelPos, rsStatusNone);
        SetText(LabelColor, rsStatusNone);
        SetText(LabelItem, rsStatusNone);
        return;
    }
    SetText(LabelPos, rsStatusPos.arg(x).arg(y));
    const QRgb c = VXCompositeAt(FState.DrawList(), x, y);
    SetText(LabelColor, rsStatusColor.arg(QStringLiteral("%1%2%3%4")
                                              .arg(qRed(c), 2, 16, QChar(u'0'))
                                              .arg(qGreen(c), 2, 16, QChar(u'0'))
                                              .arg(qBlue(c), 2, 16, QChar(u'0'))
                                              .arg(qAlpha(c), 2, 16, QChar(u'0'))
                                              .toUpper()));
    int f = -1, i = -1;
    // The range test comes first because the hit test takes int: a coordinate beyond it would be
    // narrowed to a different pixel.
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX ||
        !FPreview.HitTestShown(int(x), int(y), f, i)) {
        SetText(LabelItem, rsStatusNone);
        return;
    }
    const TVXList* frame = FSession.Frames().Frames(f);
    SetText(LabelItem, rsStatusItem.arg(frame->Items(i)->FileName, frame->Name));
}

// Joins the boxes of the selected items of the current frame. On false, bounds is left unwritten,
// so callers must not read it.
bool TVXStatusBar::SelectionBounds(qint64 bounds[4]) const {
    const TVXList* frame = FSession.CurFrame();
    if (frame == nullptr) return false;
    std::optional<TVXPlaceBox> box;
    const qsizetype count = frame->Count();
    // Rows outside the frame are ignored, so a selection that does not fit the current frame
    // cannot index past its items.
    for (int row : FSelection.SelectedRows())
        if (row >= 0 && row < count) box = VXBoundsOf(box, VXBoxOf(*frame->Items(row)));
    if (!box) return false;
    bounds[0] = box->X;
    bounds[1] = box->Y;
    bounds[2] = box->Width;
    bounds[3] = box->Height;
    return true;
}

void TVXStatusBar::RefreshSelection() {
    qint64 b[4];
    if (!SelectionBounds(b)) {
        // Losing the bounds also drops the origin, so the next selection that has bounds counts
        // from its own corner.
        FOrigin.reset();
        SetText(LabelSelection, rsStatusNone);
        SetText(LabelOffset, rsStatusNone);
        return;
    }
    SetText(LabelSelection, rsStatusSelection.arg(b[2]).arg(b[3]).arg(b[0]).arg(b[1]));
    if (!FOrigin) FOrigin = {b[0], b[1]};
    // With an origin of 10, 20 and a corner now at 15, 18, the label shows +5 and -2.
    SetText(LabelOffset,
            rsStatusOffset.arg(Signed(b[0] - FOrigin->first), Signed(b[1] - FOrigin->second)));
}
