#pragma once
// The status bar at the bottom of the main window: where the pointer is in picture pixels, the
// composite's colour there, the topmost item there, the selection's bounds, how far the
// selection moved since it was made, and the zoom.
#include <QStatusBar>
#include <QtGlobal>

#include <optional>

class QLabel;
class TVXItemSelection;
class TVXPreview;
class TVXPreviewState;
class TVXSession;

inline const QString rsStatusBarMenu = QStringLiteral("ステータスバー");
inline const QString rsStatusPos = QStringLiteral("位置 %1, %2");
inline const QString rsStatusColor = QStringLiteral("色 #%1");
inline const QString rsStatusItem = QStringLiteral("%1 (%2)");
inline const QString rsStatusSelection = QStringLiteral("選択 %1 × %2 (%3, %4)");
inline const QString rsStatusOffset = QStringLiteral("移動 %1, %2");
inline const QString rsStatusNone = QStringLiteral("-");

class TVXStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TVXStatusBar(TVXSession& session, TVXPreviewState& state, TVXPreview& preview,
                 TVXItemSelection& selection, QWidget* parent = nullptr);

    // The selection was made anew: its offset counts from here.
    void SelectionChanged();
    // Everything shown, read again.
    void Refresh();

    QLabel* LabelPos = nullptr;
    QLabel* LabelColor = nullptr;
    QLabel* LabelItem = nullptr;
    QLabel* LabelSelection = nullptr;
    QLabel* LabelOffset = nullptr;
    QLabel* LabelZoom = nullptr;

private:
    void RefreshPointer();
    void RefreshSelection();
    // The selection's bounds: x, y, width, height; none without a selected item.
    bool SelectionBounds(qint64 bounds[4]) const;

    TVXSession& FSession;
    TVXPreviewState& FState;
    TVXPreview& FPreview;
    TVXItemSelection& FSelection;
    std::optional<std::pair<qint64, qint64>> FOrigin; // the bounds' corner when it was made
};

// The composite of the draw list at a picture pixel, as non-premultiplied ARGB: 0 where no
// picture covers it.
QRgb VXCompositeAt(const std::vector<class TVXItem*>& list, qint64 x, qint64 y);
