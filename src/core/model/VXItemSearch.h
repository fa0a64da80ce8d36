#pragma once
// The item search: items whose file name contains a text, as one find group of the message list.
#include "VXInfoList.h"

#include <QString>

class TVXFrames;

// Letter case folded for A to Z only; every other character stays as it is.
QString VXFoldAsciiCase(const QString& text);

// Searches every frame (frameChoice below 0) or the frame at frameChoice, adds the group with its
// hits and its summary line, and returns the group (0 when it could not be made). The caller
// refreshes the panel.
TVXInfoGroupId SearchItems(TVXInfoList& infos, const TVXFrames& frames, int frameChoice,
                           const QString& text);
