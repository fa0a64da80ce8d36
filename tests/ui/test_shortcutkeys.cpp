// Shortcut values in the Windows layout and Qt key sequences.
#include "VXShortcutKeys.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion between 16-bit shortcut values and Qt key sequences in both directions:
// fixed pairs first, then input without a counterpart, then a sweep over key codes. The low byte
// of a value is the key, and 0x2000, 0x4000 and 0x8000 add Shift, Ctrl and Alt, so 0x6046 is
// Shift+Ctrl with key 0x46, F.
TEST(ShortcutKeys, ValuesAndSequences) {
    struct TCase {
        TVXShortCut Value;
        QKeySequence Sequence;
    };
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
    // A sequence of two key strokes does not fit into one value, so it gives 0, not its first
    // stroke.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C)), 0);
    // One way only: 0x0D converts back to Key_Return.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_Enter)), 0x0D);
}

TEST(ShortcutKeys, EveryMappedKeyRoundTrips) {
    for (int vk = 1; vk <= 0xFF; ++vk) {
        for (TVXShortCut mods : {0x0000, 0x2000, 0x4000, 0x8000, 0x6000}) {
            const TVXShortCut value = TVXShortCut(vk | mods);
            const QKeySequence seq = ShortCutToKeySequence(value);
            // Codes without a Qt key give an empty sequence and are passed over; only mapped ones
            // must come back unchanged.
            if (!seq.isEmpty()) EXPECT_EQ(KeySequenceToShortCut(seq), value) << std::hex << value;
        }
    }
}

} // namespace
