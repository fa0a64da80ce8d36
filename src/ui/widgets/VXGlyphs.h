#pragma once
// The tool bar glyphs and the program icon, drawn by code so that no picture files are needed.
#include <QIcon>

// Number of tool bar glyphs: 0-3 file, 4-7 frame, 8-14 item, 15-20 position commands.
inline constexpr int VXGlyphCount = 21;

// The glyph of an image index (16 x 16 and 32 x 32 renderings); a null icon outside the range.
QIcon VXGlyph(int index);
QIcon VXProgramIcon();
