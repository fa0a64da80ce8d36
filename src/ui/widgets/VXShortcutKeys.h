#pragma once
// Shortcuts as 16-bit values in the Windows layout (virtual-key code in the low 8 bits, 0x2000
// Shift, 0x4000 Ctrl, 0x8000 Alt; 0 = none) and their Qt key sequences.
#include <QKeySequence>
#include <QtGlobal>

class QAction;

using TVXShortCut = quint16;

inline constexpr TVXShortCut scShift = 0x2000;
inline constexpr TVXShortCut scCtrl = 0x4000;
inline constexpr TVXShortCut scAlt = 0x8000;

// The Qt key of a virtual-key code (keypad keys with Qt::KeypadModifier); Qt::Key_unknown when
// the code has no Qt key.
QKeyCombination VirtualKeyToQtKey(int vk);
// The virtual-key code of a Qt key (keypad keys recognised by Qt::KeypadModifier); 0 when none.
int QtKeyToVirtualKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// An empty sequence for 0 or a key without a Qt equivalent.
QKeySequence ShortCutToKeySequence(TVXShortCut shortCut);
// 0 for an empty sequence, a sequence of several keys, the Meta modifier or an unknown key.
TVXShortCut KeySequenceToShortCut(const QKeySequence& sequence);

// A command's shortcut as a 16-bit value, and setting it from one.
TVXShortCut ActionShortCut(const QAction* action);
void SetActionShortCut(QAction* action, TVXShortCut shortCut);
