#pragma once

#include <QColor>

// Text contrast as accessibility guidelines measure it (WCAG 2): from 1:1 for equal colours to
// 21:1 for black on white. Body text needs 4.5:1.
namespace ColourContrast {

inline constexpr double ReadableRatio = 4.5;

double RelativeLuminance(const QColor& colour);
double Ratio(const QColor& a, const QColor& b);

// A background on which white text stands out more than black text.
bool IsDark(const QColor& background);

// `colour` mixed with a share of white: the share of WhiteSteps given by `step`, from 0 (the
// colour itself) to WhiteSteps (white).
inline constexpr int WhiteSteps = 100;
QColor MixedWithWhite(const QColor& colour, int step);

// `colour` itself on a light background; on a dark one, `colour` mixed with as little white as
// gives readable contrast (in steps of 1/WhiteSteps), so that green stays green and red stays red.
QColor OnBackground(const QColor& colour, const QColor& background);

} // namespace ColourContrast
