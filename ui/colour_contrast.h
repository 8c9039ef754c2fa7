#pragma once

#include "window_layout.h"

// Text contrast as accessibility guidelines measure it (WCAG 2): from 1:1 for equal colours to
// 21:1 for black on white. Body text needs 4.5:1. Plain C++, for the window (through
// colour_contrast_qt.h) and for the page's style sheet (make_page) alike.
namespace ColourContrast {

using WindowLayout::Rgb;

inline constexpr double ReadableRatio = 4.5;
inline constexpr Rgb White{0xFF, 0xFF, 0xFF};

double RelativeLuminance(const Rgb& colour);
double Ratio(const Rgb& a, const Rgb& b);

// A background on which white text stands out more than black text.
bool IsDark(const Rgb& background);

// `colour` mixed with a share of white: the share of WhiteSteps given by `step`, from 0 (the
// colour itself) to WhiteSteps (white).
inline constexpr int WhiteSteps = 100;
Rgb MixedWithWhite(const Rgb& colour, int step);

// `colour` itself on a light background; on a dark one, `colour` mixed with as little white as
// gives readable contrast (in steps of 1/WhiteSteps), so that green stays green and red stays
// red.
Rgb OnBackground(const Rgb& colour, const Rgb& background);

} // namespace ColourContrast
