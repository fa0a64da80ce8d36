#pragma once
// Messages of the variant export.
#include <QString>

inline const QString rsVariantsTooMany =
    QStringLiteral("組み合わせが%1通りあり、上限の%2通りを超えます。");
inline const QString rsVariantTemplateBad =
    QStringLiteral("ファイル名の書式「%1」が読めません: %2");
inline const QString rsVariantUnknownToken = QStringLiteral("{%1}は使えません。");
inline const QString rsVariantUnclosed = QStringLiteral("{が閉じていません。");
inline const QString rsVariantUnknownGroup = QStringLiteral("選択グループ「%1」がありません。");
inline const QString rsVariantNameOutside =
    QStringLiteral("ファイル名「%1」は出力フォルダーの外を指します。");
inline const QString rsVariantNameClash =
    QStringLiteral("ファイル名「%1」が二つの組み合わせで同じになります。");
inline const QString rsVariantNameTooLong = QStringLiteral("ファイル名「%1」が長すぎます。");
inline const QString rsVariantOutDirBad = QStringLiteral("出力フォルダー%1を作れません。");
inline const QString rsVariantDataIsOutput =
    QStringLiteral("データファイル%1が書き出す画像と同じです。");
