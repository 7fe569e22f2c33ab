// The one table between Qt's key codes and Windows virtual-key codes, and the
// VCL's short-cut values (virtual key in the low byte, scShift 0x2000, scCtrl
// 0x4000, scAlt 0x8000) as Qt key sequences. Keys without a virtual-key
// counterpart map to 0.
#pragma once

#include <QKeySequence>
#include <Qt>

namespace qgt::vcl {

enum ShortCutModifier : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };

// `keypad` marks a key typed on the numeric keypad (Qt::KeypadModifier).
int virtualKeyFromQtKey(int qtKey, bool keypad = false);
int qtKeyFromVirtualKey(int virtualKey);

QKeySequence keySequenceFromShortCut(int shortCut);        // 0 gives an empty sequence
int shortCutFromKeySequence(const QKeySequence &sequence); // first chord only

} // namespace qgt::vcl
