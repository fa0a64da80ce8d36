/*
 * Japanese message texts for reading, writing and applying the sets, with numbered places that the
 * caller fills through arg.
 */
#pragma once
// Messages of the saved visibility sets.
#include <QString>

inline const QString rsSetsUnreadable = QStringLiteral("読めません。");
inline const QString rsSetsNotSets = QStringLiteral("差分セットのファイルではありません。");
// %1 takes the sidecar's path, %2 the reason that VXReadSets gave.
inline const QString rsSetsReadError = QStringLiteral(
    "差分セット%1を読み込めませんでした: %2 ファイルはそのまま残し、上書きしません。");
inline const QString rsSetsWriteError =
    QStringLiteral("差分セット%1を書き込めませんでした。セットはこのウィンドウに残っています。");
inline const QString rsSetsMissing =
    QStringLiteral("差分セット「%1」: %2個の枠またはアイテムが見つからず、そのままにしました。");
inline const QString rsStepApplySet = QStringLiteral("差分セット「%1」");
