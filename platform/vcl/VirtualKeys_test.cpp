#include "vcl/VirtualKeys.h"

#include <gtest/gtest.h>

using qgt::vcl::qtKeyFromVirtualKey;
using qgt::vcl::virtualKeyFromQtKey;

TEST(VirtualKeys, EveryKeyGetsTheCodeWindowsReportsForIt)
{
    struct Case {
        const char *name;
        int qtKey;
        bool keypad;
        int virtualKey;
    };
    const Case cases[] = {
        {"a letter", Qt::Key_Q, false, 'Q'},
        {"a digit", Qt::Key_7, false, '7'},
        {"a keypad digit", Qt::Key_7, true, 103},
        {"the keypad's plus", Qt::Key_Plus, true, 107},
        {"F1", Qt::Key_F1, false, 112},
        {"F12", Qt::Key_F12, false, 123},
        {"Return", Qt::Key_Return, false, 13},
        {"Enter", Qt::Key_Enter, false, 13},
        {"Delete", Qt::Key_Delete, false, 46},
        {"Page Down", Qt::Key_PageDown, false, 34},
        {"a semicolon", Qt::Key_Semicolon, false, 186},
        {"an exclamation mark, typed on 1", Qt::Key_Exclam, false, '1'},
        {"a colon, typed on the semicolon's key", Qt::Key_Colon, false, 186},
        {"a question mark, typed on the slash's key", Qt::Key_Question, false, 191},
        {"an underscore, typed on the minus key", Qt::Key_Underscore, false, 189},
        {"a national letter", Qt::Key_Adiaeresis, false, 223},
        {"a national sign", Qt::Key_section, false, 223},
        {"a key without a code", Qt::Key_VolumeUp, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(virtualKeyFromQtKey(c.qtKey, c.keypad), c.virtualKey) << c.name;
}

TEST(VirtualKeys, ACodeMapsBackToItsPlainKey)
{
    EXPECT_EQ(qtKeyFromVirtualKey(189), Qt::Key_Minus);
    EXPECT_EQ(qtKeyFromVirtualKey(186), Qt::Key_Semicolon);
    EXPECT_EQ(qtKeyFromVirtualKey('1'), Qt::Key_1);
    EXPECT_EQ(qtKeyFromVirtualKey(223), 0) << "the national keys have no one key";
}
