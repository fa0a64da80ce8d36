#pragma once
// The windows' Japanese UI fonts.
#include <QFont>
#include <QString>

// The preferred family where it is installed, else the first installed of the usual free
// Japanese UI fonts (else the default family); the given pixel height.
QFont VXJapaneseFont(const QString& preferred, int pixelSize);
