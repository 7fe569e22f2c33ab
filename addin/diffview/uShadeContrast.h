// The look of the changed words inside a changed row of the difference
// viewer. They are painted on a shade of the change colour; a shade that is
// merely "stronger" can leave a syntax colour unreadable (navy comments on a
// darker red), so the shade is chosen against the colours written on it:
//
// - every foreground reaches 4.5:1 on the shade, or at least the ratio it
//   has on the plain change colour: the shade never makes text harder to
//   read than the row around it;
// - the shade differs visibly from the change colour (ratio >= 1.25);
// - it is the strongest such blend towards black or white (at most halfway),
//   the direction away from the editor background first, since that is the
//   one that looks stronger;
// - where no blend qualifies, the changed words are framed instead, in the
//   foreground that stands out most on the change colour.
//
// Luminance and contrast ratio are those of WCAG 2 (sRGB channels
// linearised below 0.04045; WCAG's 0.03928 gives the same for 8-bit
// channels). Widget-free and deterministic: the viewer chooses once per
// colour set, not per paint.
#pragma once

#include <QColor>
#include <vector>

constexpr double kReadableContrast = 4.5;
constexpr double kVisibleShadeContrast = 1.25;

// Relative luminance, 0 (black) to 1 (white).
double RelativeLuminance(const QColor &color);
// (L1 + 0.05) / (L2 + 0.05), the lighter colour's luminance on top: 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);
// What `foreground` must reach on a shade of `changeColor`: 4.5:1, or its
// ratio on the plain change colour where that is lower.
double RequiredContrast(const QColor &foreground, const QColor &changeColor);
// Whether every foreground reaches its required contrast on `shade`.
bool ShadeKeepsTextReadable(const QColor &shade, const QColor &changeColor, const std::vector<QColor> &foregrounds);

struct TChangedWordsLook {
    bool Framed = false;
    QColor Shade;      // the fill behind changed words; the change colour itself when framed
    QColor FrameColor; // the outline around them when framed; invalid otherwise
};

// The look of changed words on rows of `changeColor`, in an editor whose
// background is `background` and whose text is written in `foregrounds`.
TChangedWordsLook ChooseChangedWordsLook(const QColor &changeColor, const QColor &background,
                                         const std::vector<QColor> &foregrounds);
