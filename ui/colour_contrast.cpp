#include "colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace ColourContrast {

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

QColor MixedWithWhite(const QColor& colour, int step) {
    const double white = static_cast<double>(step) / WhiteSteps;
    auto mix = [white](int channel) {
        return static_cast<int>(std::lround(channel + (255 - channel) * white));
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

double RelativeLuminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

double Ratio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QColor& background) {
    return Ratio(background, Qt::white) > Ratio(background, Qt::black);
}

QColor OnBackground(const QColor& colour, const QColor& background) {
    if (!IsDark(background)) {
        return colour;
    }
    // White itself is readable on any dark background (at least 4.58:1), so this ends.
    for (int step = 0; step < WhiteSteps; ++step) {
        const QColor mixed = MixedWithWhite(colour, step);
        if (Ratio(mixed, background) >= ReadableRatio) {
            return mixed;
        }
    }
    return Qt::white;
}

} // namespace ColourContrast
