/*
 * Lets code that holds QColor values use the Rgb contrast functions, converting the arguments on
 * the way in and a resulting colour on the way out. Alpha is dropped, so a translucent colour is
 * measured as if opaque.
 */
#pragma once

#include "colour_contrast.h"

#include <QColor>

// The contrast rules of colour_contrast.h over Qt's colours.
namespace ColourContrast {

inline Rgb ToRgb(const QColor& colour) {
    return {colour.red(), colour.green(), colour.blue()};
}

inline QColor ToQColor(const Rgb& colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

inline double Ratio(const QColor& a, const QColor& b) {
    // The Rgb arguments select the other overload, so this does not call itself.
    return Ratio(ToRgb(a), ToRgb(b));
}

inline bool IsDark(const QColor& background) {
    return IsDark(ToRgb(background));
}

inline QColor MixedWithWhite(const QColor& colour, int step) {
    return ToQColor(MixedWithWhite(ToRgb(colour), step));
}

inline QColor OnBackground(const QColor& colour, const QColor& background) {
    return ToQColor(OnBackground(ToRgb(colour), ToRgb(background)));
}

} // namespace ColourContrast
