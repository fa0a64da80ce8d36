#pragma once
// Shortcuts as 16-bit values in the Windows layout (virtual-key code in the low 8 bits, 0x2000
// Shift, 0x4000 Ctrl, 0x8000 Alt; 0 = none), their Qt key sequences and their texts.
#include <QKeySequence>
#include <QString>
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

// The name of a key in shortcut texts: "0".."9" for the digits of both the main keyboard and the
// keypad, "A".."Z", "F1".."F24", the fixed names "BkSp", "Tab", "Enter", "Esc", "Space", "PgUp",
// "PgDn", "End", "Home", "Left", "Up", "Right", "Down", "Ins", "Del", and Qt's name for any other
// key ("Num " before the keypad's). Empty for a code without a name.
QString VirtualKeyName(int vk);
// "Shift+", "Ctrl+", "Alt+" (those that apply, in this order) and the key's name; empty for 0 or
// a key without a name.
QString ShortCutToText(TVXShortCut shortCut);
// Reads a shortcut text: any run of "Shift+", "Ctrl+", "Alt+" and "^" (Ctrl) at the front, in any
// order, then a key name; letter case is ignored, and of several codes with one name the lowest
// wins ("0" is the main keyboard's). An empty text reads as 0. False, with 0, when the rest is
// empty after modifiers or names no key.
bool TryTextToShortCut(const QString& text, TVXShortCut& shortCut);
// As above, 0 for a text that cannot be read.
TVXShortCut TextToShortCut(const QString& text);
