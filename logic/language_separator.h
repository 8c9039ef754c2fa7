#pragma once

#include <string_view>

// The decimal separator a pupil writes, from a language tag as a browser gives it ("ru",
// "be-BY", "en_US", "zh-Hans-CN"): "." for the languages (and the few regions of a language)
// that write a point, "," for every other, Russian and the languages of Russia's schools and
// neighbours among them, and for a tag it does not know or cannot read.
std::string_view DecimalSeparatorOf(std::string_view languageTag);
