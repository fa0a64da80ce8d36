/*
 * Supplies the Japanese templates that VXVariants.cpp fills with arg() and throws as EVXError;
 * they are shared mutable variables, so a replacement must come before the export and keep %1 and
 * %2.
 */
#pragma once
// Messages of the variant export; vextal2-render may put English ones in their place
// (VXEnglishTexts.h).
#include <QString>

inline QString rsVariantsTooMany =
    QStringLiteral("組み合わせが%1通りあり、上限の%2通りを超えます。");
inline QString rsVariantTemplateBad = QStringLiteral("ファイル名の書式「%1」が読めません: %2");
inline QString rsVariantUnknownToken = QStringLiteral("{%1}は使えません。");
inline QString rsVariantUnclosed = QStringLiteral("{が閉じていません。");
inline QString rsVariantUnknownGroup = QStringLiteral("選択グループ「%1」がありません。");
inline QString rsVariantNameOutside =
    QStringLiteral("ファイル名「%1」は出力フォルダーの外を指します。");
// Names are compared case-folded, so "A.png" and "a.png" clash, as does a file named like
// another's folder.
inline QString rsVariantNameClash =
    QStringLiteral("ファイル名「%1」が二つの組み合わせで同じになります。");
// The limit is 255 UTF-8 bytes per path part: 84 three-byte kana plus ".png" make 256.
inline QString rsVariantNameTooLong = QStringLiteral("ファイル名「%1」が長すぎます。");
inline QString rsVariantOutDirBad = QStringLiteral("出力フォルダー%1を作れません。");
inline QString rsVariantDataIsOutput = QStringLiteral("データファイル%1が書き出す画像と同じです。");
inline QString rsVariantNoSets = QStringLiteral("プロジェクトには差分セットがありません (%1)。");
inline QString rsVariantSetsBad = QStringLiteral("差分セット%1を読めません: %2");
inline QString rsVariantSetsUnreadable = QStringLiteral("読めません。");
inline QString rsVariantSetsNotSets = QStringLiteral("差分セットのファイルではありません。");
inline QString rsVariantTokenNeedsSets = QStringLiteral("{set}は--setsと一緒に使います。");
inline QString rsVariantTokenNotForSets = QStringLiteral("{%1}は--setsでは使えません。");
