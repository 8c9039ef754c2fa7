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

// `colour` itself on a light background; on a dark one, `colour` mixed with as little white as
// gives readable contrast, so that green stays green and red stays red.
QColor OnBackground(const QColor& colour, const QColor& background);

} // namespace ColourContrast
