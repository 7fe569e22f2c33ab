#include "VirtualKeys.h"

#include <array>
#include <utility>

namespace qgt::vcl {

namespace {

// Keys that are not letters, digits or function keys. Signs typed with
// Shift come after the plain keys, so that a code maps back to its plain key;
// they carry the code of the key they are typed on (US layout), as Windows
// reports it.
constexpr auto kTable = std::to_array<std::pair<int, int>>({
    {Qt::Key_Backspace, 8},     {Qt::Key_Tab, 9},           {Qt::Key_Backtab, 9},      {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},        {Qt::Key_Shift, 16},        {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},        {Qt::Key_CapsLock, 20},     {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},     {Qt::Key_End, 35},         {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},         {Qt::Key_Up, 38},           {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},       {Qt::Key_Delete, 46},       {Qt::Key_Semicolon, 186},  {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},       {Qt::Key_Minus, 189},       {Qt::Key_Period, 190},     {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},   {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220},  {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},  {Qt::Key_Plus, 187},        {Qt::Key_Asterisk, 106},   {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},   {Qt::Key_ParenLeft, '9'},  {Qt::Key_ParenRight, '0'},
    {Qt::Key_Underscore, 189},  {Qt::Key_BraceLeft, 219},   {Qt::Key_BraceRight, 221}, {Qt::Key_Bar, 220},
    {Qt::Key_Colon, 186},       {Qt::Key_QuoteDbl, 222},    {Qt::Key_Less, 188},       {Qt::Key_Greater, 190},
    {Qt::Key_Question, 191},    {Qt::Key_AsciiTilde, 192},
});

// National letters and signs (Qt reports them by their character) sit on
// keys whose code depends on the layout; they all count as one of the
// OEM-specific codes of that range, VK_OEM_8.
constexpr int kNationalCharacterKey = 223;
constexpr int kFirstSpecialQtKey = 0x01000000;

int keypadKey(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return 0;
    }
}

} // namespace

int virtualKeyFromQtKey(int qtKey, bool keypad)
{
    if (keypad) {
        if (const int vk = keypadKey(qtKey))
            return vk;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const auto &[qt, vk] : kTable)
        if (qt == qtKey)
            return vk;
    if (qtKey >= 0xA0 && qtKey < kFirstSpecialQtKey)
        return kNationalCharacterKey;
    return 0;
}

int qtKeyFromVirtualKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk >= 96 && vk <= 105)
        return Qt::Key_0 + (vk - 96);
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    for (const auto &[qt, code] : kTable)
        if (code == vk)
            return qt;
    return 0;
}

QKeySequence keySequenceFromShortCut(int shortCut)
{
    const int key = qtKeyFromVirtualKey(shortCut & 0xFF);
    if (shortCut == 0 || key == 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

int shortCutFromKeySequence(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return 0;
    const QKeyCombination chord = sequence[0];
    const int vk = virtualKeyFromQtKey(chord.key(), chord.keyboardModifiers() & Qt::KeypadModifier);
    if (vk == 0)
        return 0;
    int result = vk;
    if (chord.keyboardModifiers() & Qt::ShiftModifier)
        result |= scShift;
    if (chord.keyboardModifiers() & Qt::ControlModifier)
        result |= scCtrl;
    if (chord.keyboardModifiers() & Qt::AltModifier)
        result |= scAlt;
    return result;
}

} // namespace qgt::vcl
