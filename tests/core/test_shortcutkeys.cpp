// Shortcut values in the Windows layout, their Qt key sequences and their texts.
#include "VXShortcutKeys.h"

#include <gtest/gtest.h>

namespace {

// Each pair is checked in both directions, so a row has to be the one sequence for its value and
// the one value for its sequence. Pairs that hold one way only belong in WhatHasNoEquivalent.
TEST(ShortcutKeys, ValuesAndSequences) {
    struct TCase {
        TVXShortCut Value;
        QKeySequence Sequence;
    };
    // The low byte is the key and the high bits are the modifiers: 0x2000 Shift, 0x4000 Ctrl,
    // 0x8000 Alt. 0xE030 is therefore all three with key 0x30, the digit 0. The keypad's 0 is 0x60
    // and carries KeypadModifier, without which it could not be told from 0x30 on the way back.
    const TCase cases[] = {
        {0x4055, QKeySequence(Qt::CTRL | Qt::Key_U)},
        {0x6046, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {0x4025, QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {0x0025, QKeySequence(Qt::Key_Left)},
        {0x0071, QKeySequence(Qt::Key_F2)},
        {0x0087, QKeySequence(Qt::Key_F24)},
        {0x8041, QKeySequence(Qt::ALT | Qt::Key_A)},
        {0xE030, QKeySequence(Qt::ALT | Qt::CTRL | Qt::SHIFT | Qt::Key_0)},
        {0x0060, QKeySequence(Qt::KeypadModifier | Qt::Key_0)},
        {0x006B, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
        {0x00BD, QKeySequence(Qt::Key_Minus)},
        {0x000D, QKeySequence(Qt::Key_Return)},
        {0x002E, QKeySequence(Qt::Key_Delete)},
        {0x0008, QKeySequence(Qt::Key_Backspace)},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ShortCutToKeySequence(c.Value), c.Sequence) << std::hex << c.Value;
        EXPECT_EQ(KeySequenceToShortCut(c.Sequence), c.Value) << std::hex << c.Value;
    }
}

TEST(ShortcutKeys, WhatHasNoEquivalent) {
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    EXPECT_TRUE(ShortCutToKeySequence(0x4000).isEmpty()); // a modifier without a key
    EXPECT_TRUE(ShortCutToKeySequence(0x00FF).isEmpty()); // no such key
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::META | Qt::Key_A)), 0);
    // Two chords in a row do not fit one value; the result is 0, not the first chord alone.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C)), 0);
    // Works in this direction only: 0x0D turns into Key_Return in the table above, so Key_Enter
    // does not come back.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_Enter)), 0x0D);
}

TEST(ShortcutKeys, EveryMappedKeyRoundTrips) {
    for (int vk = 1; vk <= 0xFF; ++vk) {
        for (TVXShortCut mods : {0x0000, 0x2000, 0x4000, 0x8000, 0x6000}) {
            const TVXShortCut value = TVXShortCut(vk | mods);
            const QKeySequence seq = ShortCutToKeySequence(value);
            // Codes without a Qt key give an empty sequence, which would read back as 0 and not as
            // the value, so they are passed over. What remains shows that no two mapped values
            // share a sequence.
            if (!seq.isEmpty()) {
                EXPECT_EQ(KeySequenceToShortCut(seq), value) << std::hex << value;
            }
        }
    }
}

} // namespace

namespace {

// Modifiers are written in the fixed order Shift, Ctrl, Alt, whatever the key. A keypad digit is
// written like the main one, so 0x60 and 0x30 both give "0", while keypad signs keep "Num ".
TEST(ShortcutText, WrittenForms) {
    const struct {
        TVXShortCut Value;
        const char* Text;
    } cases[] = {
        {0x4055, "Ctrl+U"},     {0x6046, "Shift+Ctrl+F"},
        {0x4025, "Ctrl+Left"},  {0x0071, "F2"},
        {0x0087, "F24"},        {0xE041, "Shift+Ctrl+Alt+A"},
        {0x8030, "Alt+0"},      {0x0060, "0"},
        {0x0069, "9"},          {0x0008, "BkSp"},
        {0x0009, "Tab"},        {0x000D, "Enter"},
        {0x001B, "Esc"},        {0x0020, "Space"},
        {0x0021, "PgUp"},       {0x0022, "PgDn"},
        {0x0023, "End"},        {0x0024, "Home"},
        {0x0026, "Up"},         {0x0027, "Right"},
        {0x0028, "Down"},       {0x002D, "Ins"},
        {0x202E, "Shift+Del"},  {0x006A, "Num *"},
        {0x406B, "Ctrl+Num +"}, {0x00BA, ";"},
        {0x00BB, "="},          {0x0000, ""},
        {0x4000, ""},           {0x00FF, ""}, // no key, no text
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortCutToText(c.Value), QString::fromUtf8(c.Text)) << std::hex << c.Value;
}

TEST(ShortcutText, ReadForms) {
    const struct {
        const char* Text;
        bool Readable;
        TVXShortCut Value;
    } cases[] = {
        {"F2", true, 0x0071},
        {"Left", true, 0x0025},
        {"", true, 0},                  // no shortcut
        {"ctrl+shift+f", true, 0x6046}, // any order, any letter case
        {"SHIFT+CTRL+F", true, 0x6046},
        {"^F", true, 0x4046}, // "^" is Ctrl
        {"Alt+^shift+a", true, 0xE041},
        {"Ctrl+Ctrl+A", true, 0x4041},
        {"0", true, 0x0030}, // the main keyboard's digit, never the keypad's
        {"num *", true, 0x006A},
        {"Ctrl+=", true, 0x40BB},
        {"del", true, 0x002E},
        {"Ctrl+", false, 0}, // modifiers without a key
        {"Foo", false, 0},
        {"Ctrl+F2x", false, 0},
        {" F2", false, 0}, // blanks are not removed
        {"Meta+A", false, 0},
        {"F25", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so text that cannot be read must set it to 0 and not
        // leave it alone. The empty text gives 0 as well; only the returned flag tells the two
        // apart.
        TVXShortCut value = 0xFFFF;
        EXPECT_EQ(TryTextToShortCut(QString::fromUtf8(c.Text), value), c.Readable) << c.Text;
        EXPECT_EQ(value, c.Value) << c.Text;
        EXPECT_EQ(TextToShortCut(QString::fromUtf8(c.Text)), c.Value) << c.Text;
    }
}

TEST(ShortcutText, EveryNamedKeyRoundTrips) {
    int named = 0;
    for (int vk = 1; vk <= 0xFF; ++vk) {
        const QString name = VirtualKeyName(vk);
        if (name.isEmpty()) continue;
        ++named;
        // The keypad's digits read back as the main keyboard's.
        const int expected = (vk >= 0x60 && vk <= 0x69) ? vk - 0x30 : vk;
        // Only the key is shifted for the keypad; the modifiers must survive. With 0x69 and Ctrl
        // the text is "Ctrl+9", which reads back as 0x4039.
        for (TVXShortCut mods : {0x0000, 0x2000, 0x4000, 0x8000, 0xE000}) {
            EXPECT_EQ(TextToShortCut(ShortCutToText(TVXShortCut(vk | mods))), expected | mods)
                << std::hex << vk << " " << name.toStdString();
            EXPECT_EQ(TextToShortCut(ShortCutToText(TVXShortCut(vk | mods)).toLower()),
                      expected | mods)
                << std::hex << vk;
        }
    }
    // Unnamed codes are skipped above, so without this count the test would pass even if no key
    // had a name.
    EXPECT_GT(named, 90);
}

} // namespace
