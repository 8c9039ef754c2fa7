/*
 * Channels are linearised and weighted into a luminance, and two luminances give a ratio. That
 * ratio decides both whether a background is dark and how much white a colour needs on it. No
 * state is kept between calls.
 */
#include "colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace ColourContrast {

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const Rgb& colour) {
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) +
           0.0722 * Linear(colour.blue);
}

double Ratio(const Rgb& a, const Rgb& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const Rgb& background) {
    // White wins below a luminance of about 0.179; a tie counts as light.
    return Ratio(background, White) > Ratio(background, Rgb{0, 0, 0});
}

Rgb MixedWithWhite(const Rgb& colour, int step) {
    // Without the cast, integer division would give 0 for every step from 0 to 99.
    const double white = static_cast<double>(step) / WhiteSteps;
    auto mix = [white](int channel) {
        // Channel 0 at step 50 gives 127.5, which rounds to 128.
        return static_cast<int>(std::lround(channel + (255 - channel) * white));
    };
    return {mix(colour.red), mix(colour.green), mix(colour.blue)};
}

Rgb OnBackground(const Rgb& colour, const Rgb& background) {
    if (!IsDark(background)) {
        return colour;
    }
    // White itself is readable on any dark background (at least 4.58:1), so this ends.
    for (int step = 0; step < WhiteSteps; ++step) {
        // Step 0 leaves the colour unmixed, so one that is already readable comes back unchanged.
        const Rgb mixed = MixedWithWhite(colour, step);
        if (Ratio(mixed, background) >= ReadableRatio) {
            return mixed;
        }
    }
    return White;
}

} // namespace ColourContrast
