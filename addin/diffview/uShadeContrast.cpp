#include "uShadeContrast.h"

#include <algorithm>
#include <cmath>

namespace {

// Blends are tried in 32nds of the way to black or white, the strongest
// first, never past halfway: beyond that the shade stops looking like the
// change colour.
constexpr int kBlendSteps = 32;
constexpr int kStrongestStep = kBlendSteps / 2;

double linearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int mixChannel(int from, int to, int step)
{
    return (from * (kBlendSteps - step) + to * step + kBlendSteps / 2) / kBlendSteps;
}

QColor blend(const QColor &from, const QColor &to, int step)
{
    return QColor(mixChannel(from.red(), to.red(), step), mixChannel(from.green(), to.green(), step),
                  mixChannel(from.blue(), to.blue(), step));
}

// The strongest blend of `changeColor` towards `target` that is visible and
// keeps the text readable; invalid when there is none. Each step towards
// black or white moves the luminance one way, so once a step is too faint to
// see, the weaker ones are too.
QColor strongestShade(const QColor &changeColor, const QColor &target, const std::vector<QColor> &foregrounds)
{
    for (int step = kStrongestStep; step > 0; --step) {
        const QColor shade = blend(changeColor, target, step);
        if (ContrastRatio(shade, changeColor) < kVisibleShadeContrast)
            break;
        if (ShadeKeepsTextReadable(shade, changeColor, foregrounds))
            return shade;
    }
    return QColor();
}

QColor frameColor(const QColor &changeColor, const std::vector<QColor> &foregrounds)
{
    std::vector<QColor> candidates = foregrounds;
    if (candidates.empty())
        candidates = {QColor(Qt::black), QColor(Qt::white)};
    // The first of equals, so the choice does not depend on the sort.
    QColor best = candidates.front();
    for (const QColor &c : candidates)
        if (ContrastRatio(c, changeColor) > ContrastRatio(best, changeColor))
            best = c;
    return best;
}

} // namespace

double RelativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.red()) + 0.7152 * linearChannel(rgb.green()) + 0.0722 * linearChannel(rgb.blue());
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double RequiredContrast(const QColor &foreground, const QColor &changeColor)
{
    return std::min(kReadableContrast, ContrastRatio(foreground, changeColor));
}

bool ShadeKeepsTextReadable(const QColor &shade, const QColor &changeColor, const std::vector<QColor> &foregrounds)
{
    return std::all_of(foregrounds.begin(), foregrounds.end(),
                       [&](const QColor &fg) { return ContrastRatio(fg, shade) >= RequiredContrast(fg, changeColor); });
}

TChangedWordsLook ChooseChangedWordsLook(const QColor &changeColor, const QColor &background,
                                         const std::vector<QColor> &foregrounds)
{
    const QColor change = changeColor.toRgb();
    const bool lighterThanBackground = RelativeLuminance(change) > RelativeLuminance(background);
    const QColor away = lighterThanBackground ? QColor(Qt::white) : QColor(Qt::black);
    const QColor towards = lighterThanBackground ? QColor(Qt::black) : QColor(Qt::white);
    for (const QColor &target : {away, towards}) {
        const QColor shade = strongestShade(change, target, foregrounds);
        if (shade.isValid())
            return TChangedWordsLook{false, shade, QColor()};
    }
    return TChangedWordsLook{true, change, frameColor(change, foregrounds)};
}
