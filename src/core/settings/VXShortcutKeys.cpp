/*
 * Converts shortcuts between 16-bit values, Qt key sequences and texts. The virtual-key code in
 * the low byte is the hub: one pair of functions maps it to and from Qt keys through ranges and
 * KeyTable, and a name table built on first use maps it to and from texts. The modifier bits are
 * handled separately and joined to the code at the end.
 */
#include "VXShortcutKeys.h"

#include <QAction>
#include <QHash>

#include <array>

namespace {

// One virtual-key code and its Qt key. Keypad tells apart codes that share a Qt key, such as 0x6D
// and 0xBD, which are both Key_Minus.
struct TKeyPair {
    int Vk;
    Qt::Key Key;
    bool Keypad;
};

// Keys other than digits, letters and function keys; the punctuation keys follow the US layout.
constexpr TKeyPair KeyTable[] = {
    {0x08, Qt::Key_Backspace, false},    {0x09, Qt::Key_Tab, false},
    {0x0C, Qt::Key_Clear, false},        {0x0D, Qt::Key_Return, false},
    {0x13, Qt::Key_Pause, false},        {0x14, Qt::Key_CapsLock, false},
    {0x1B, Qt::Key_Escape, false},       {0x20, Qt::Key_Space, false},
    {0x21, Qt::Key_PageUp, false},       {0x22, Qt::Key_PageDown, false},
    {0x23, Qt::Key_End, false},          {0x24, Qt::Key_Home, false},
    {0x25, Qt::Key_Left, false},         {0x26, Qt::Key_Up, false},
    {0x27, Qt::Key_Right, false},        {0x28, Qt::Key_Down, false},
    {0x29, Qt::Key_Select, false},       {0x2A, Qt::Key_Printer, false},
    {0x2B, Qt::Key_Execute, false},      {0x2C, Qt::Key_Print, false},
    {0x2D, Qt::Key_Insert, false},       {0x2E, Qt::Key_Delete, false},
    {0x2F, Qt::Key_Help, false},         {0x5D, Qt::Key_Menu, false},
    {0x5F, Qt::Key_Sleep, false},        {0x6A, Qt::Key_Asterisk, true},
    {0x6B, Qt::Key_Plus, true},          {0x6C, Qt::Key_Comma, true},
    {0x6D, Qt::Key_Minus, true},         {0x6E, Qt::Key_Period, true},
    {0x6F, Qt::Key_Slash, true},         {0x90, Qt::Key_NumLock, false},
    {0x91, Qt::Key_ScrollLock, false},   {0xBA, Qt::Key_Semicolon, false},
    {0xBB, Qt::Key_Equal, false},        {0xBC, Qt::Key_Comma, false},
    {0xBD, Qt::Key_Minus, false},        {0xBE, Qt::Key_Period, false},
    {0xBF, Qt::Key_Slash, false},        {0xC0, Qt::Key_QuoteLeft, false},
    {0xDB, Qt::Key_BracketLeft, false},  {0xDC, Qt::Key_Backslash, false},
    {0xDD, Qt::Key_BracketRight, false}, {0xDE, Qt::Key_Apostrophe, false},
};

// Names that replace Qt's own in shortcut texts. Saved files contain them, so a renamed key would
// no longer be read from existing files.
struct TFixedName {
    int Vk;
    const char* Name;
};

constexpr TFixedName FixedNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

// Works out a name without the cached table, because KeyNames calls this while building it; going
// through VirtualKeyName here would re-enter that initialization.
QString ComputeKeyName(int vk) {
    if (vk >= 0x30 && vk <= 0x39) return QString(QChar(u'0' + (vk - 0x30)));
    // Keypad digits get the same names as the main ones, so a text cannot tell them apart.
    if (vk >= 0x60 && vk <= 0x69) return QString(QChar(u'0' + (vk - 0x60)));
    if (vk >= 0x41 && vk <= 0x5A) return QString(QChar(u'A' + (vk - 0x41)));
    // 0x70 - 0x6F gives F1, and 0x87 - 0x6F gives F24.
    if (vk >= 0x70 && vk <= 0x87) return QStringLiteral("F") + QString::number(vk - 0x6F);
    for (const TFixedName& f : FixedNames)
        if (f.Vk == vk) return QString::fromLatin1(f.Name);
    const QKeyCombination combo = VirtualKeyToQtKey(vk);
    if (combo.key() == Qt::Key_unknown) return {};
    // The portable name, so that files do not depend on the desktop's language.
    const QString name = QKeySequence(combo.key()).toString(QKeySequence::PortableText);
    if (name.isEmpty()) return {};
    // The name was built from the key without its modifier, so the keypad mark is added here: 0x6D
    // becomes "Num -" and 0xBD stays "-".
    return combo.keyboardModifiers().testFlag(Qt::KeypadModifier) ? QStringLiteral("Num ") + name
                                                                  : name;
}

// Every name once, and for reading the lowest code of each name (lower-cased).
struct TKeyNames {
    // Indexed by virtual-key code; entry 0 stays empty, as do codes without a name.
    std::array<QString, 256> Names;
    QHash<QString, int> Codes;
};

const TKeyNames& KeyNames() {
    // Built once, on the first call, and only read after that; the initialization of a local
    // static is thread-safe.
    static const TKeyNames names = [] {
        TKeyNames n;
        // Ascending order together with the contains test keeps the lowest code of a name: "0" is
        // entered for 0x30, and 0x60 finds it taken.
        for (int vk = 1; vk <= 0xFF; ++vk) {
            n.Names[size_t(vk)] = ComputeKeyName(vk);
            const QString key = n.Names[size_t(vk)].toLower();
            if (!key.isEmpty() && !n.Codes.contains(key)) n.Codes.insert(key, vk);
        }
        return n;
    }();
    return names;
}

} // namespace

// Digits, letters and function keys are contiguous in both numberings, so an offset is enough; the
// rest are searched in KeyTable. For example, 0x74 is Key_F1 + 4, which is Key_F5.
QKeyCombination VirtualKeyToQtKey(int vk) {
    if (vk >= 0x30 && vk <= 0x39) return QKeyCombination(Qt::Key(Qt::Key_0 + (vk - 0x30)));
    if (vk >= 0x41 && vk <= 0x5A) return QKeyCombination(Qt::Key(Qt::Key_A + (vk - 0x41)));
    if (vk >= 0x60 && vk <= 0x69)
        return QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + (vk - 0x60)));
    if (vk >= 0x70 && vk <= 0x87) return QKeyCombination(Qt::Key(Qt::Key_F1 + (vk - 0x70)));
    for (const TKeyPair& p : KeyTable)
        if (p.Vk == vk)
            return p.Keypad ? QKeyCombination(Qt::KeypadModifier, p.Key) : QKeyCombination(p.Key);
    return QKeyCombination(Qt::Key_unknown);
}

int QtKeyToVirtualKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Key_5 gives 0x35, or 0x65 with the keypad modifier.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? 0x60 : 0x30) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    // Qt has separate keys for the keypad's Enter and for Return, but both share the code 0x0D,
    // which converts back to Key_Return.
    if (key == Qt::Key_Enter) return 0x0D;
    // Qt reports Tab pressed with Shift as Key_Backtab; here it becomes plain Tab, and the Shift
    // bit comes from the modifiers.
    if (key == Qt::Key_Backtab) return 0x09;
    // A keypad key first, then the main keyboard's key of that name.
    for (const TKeyPair& p : KeyTable)
        if (p.Key == key && p.Keypad == keypad) return p.Vk;
    // Reached, for example, by Home with the keypad modifier: the table has no keypad entry for
    // it, so it gets 0x24 like the main key.
    for (const TKeyPair& p : KeyTable)
        if (p.Key == key && !p.Keypad) return p.Vk;
    return 0;
}

QKeySequence ShortCutToKeySequence(TVXShortCut shortCut) {
    const int vk = shortCut & 0xFF;
    // Modifier bits without a key code, such as 0x2000 alone, also give an empty sequence.
    if (vk == 0) return {};
    const QKeyCombination base = VirtualKeyToQtKey(vk);
    if (base.key() == Qt::Key_unknown) return {};
    // Starts from the key's own modifiers, so that a keypad key keeps Qt::KeypadModifier beside
    // Shift, Ctrl and Alt.
    Qt::KeyboardModifiers mods = base.keyboardModifiers();
    if (shortCut & scShift) mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl) mods |= Qt::ControlModifier;
    if (shortCut & scAlt) mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, base.key()));
}

TVXShortCut KeySequenceToShortCut(const QKeySequence& sequence) {
    if (sequence.count() != 1) return 0;
    const QKeyCombination combo = sequence[0];
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    // The 16-bit value has no bit for Meta; ignoring it would turn Meta+X into a plain X.
    if (mods.testFlag(Qt::MetaModifier)) return 0;
    const int vk = QtKeyToVirtualKey(combo.key(), mods);
    if (vk == 0) return 0;
    TVXShortCut result = TVXShortCut(vk);
    if (mods.testFlag(Qt::ShiftModifier)) result |= scShift;
    if (mods.testFlag(Qt::ControlModifier)) result |= scCtrl;
    if (mods.testFlag(Qt::AltModifier)) result |= scAlt;
    return result;
}

TVXShortCut ActionShortCut(const QAction* action) {
    return action ? KeySequenceToShortCut(action->shortcut()) : 0;
}

void SetActionShortCut(QAction* action, TVXShortCut shortCut) {
    if (action) action->setShortcut(ShortCutToKeySequence(shortCut));
}

QString VirtualKeyName(int vk) {
    // The range check guards the array index, which has no check of its own.
    return vk >= 1 && vk <= 0xFF ? KeyNames().Names[size_t(vk)] : QString();
}

QString ShortCutToText(TVXShortCut shortCut) {
    // The name is fetched first, so that modifiers without a nameable key give an empty text and
    // not a lone "Ctrl+".
    const QString name = VirtualKeyName(shortCut & 0xFF);
    if (name.isEmpty()) return {};
    QString text;
    if (shortCut & scShift) text += QStringLiteral("Shift+");
    if (shortCut & scCtrl) text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt) text += QStringLiteral("Alt+");
    return text + name;
}

bool TryTextToShortCut(const QString& text, TVXShortCut& shortCut) {
    shortCut = 0;
    if (text.isEmpty()) return true;
    QStringView rest(text);
    TVXShortCut mods = 0;
    // Each pass takes one prefix off the front, and a repeated one sets the same bit again.
    // "^Shift+F5" collects 0x4000 and 0x2000, leaves "F5" as 0x74 and yields 0x6074, which is
    // written back as "Shift+Ctrl+F5".
    for (;;) {
        if (rest.startsWith(u"Shift+", Qt::CaseInsensitive)) {
            mods |= scShift;
            rest = rest.mid(6);
        } else if (rest.startsWith(u"Ctrl+", Qt::CaseInsensitive)) {
            mods |= scCtrl;
            rest = rest.mid(5);
        } else if (rest.startsWith(u"Alt+", Qt::CaseInsensitive)) {
            mods |= scAlt;
            rest = rest.mid(4);
        } else if (rest.startsWith(u'^')) {
            mods |= scCtrl;
            rest = rest.mid(1);
        } else {
            break;
        }
    }
    // Key names are short: a long rest is no name, and is not lower-cased for the lookup.
    if (rest.isEmpty() || rest.size() > 16) return false;
    // The whole rest must be a name in the table: "Ctrl++" leaves "+" and fails, because the
    // keypad's plus is called "Num +".
    const int vk = KeyNames().Codes.value(rest.toString().toLower(), 0);
    if (vk == 0) return false;
    shortCut = TVXShortCut(vk) | mods;
    return true;
}

TVXShortCut TextToShortCut(const QString& text) {
    TVXShortCut shortCut;
    // A result of 0 may mean an empty text or an unreadable one; TryTextToShortCut tells them
    // apart.
    return TryTextToShortCut(text, shortCut) ? shortCut : 0;
}
