#pragma once

#include <string>
#include <string_view>

// Characters that draw nothing where a pupil types an answer: Unicode's control (Cc) and format
// (Cf) characters, tabs and line breaks among them, the line and paragraph separators, and the
// other default-ignorable code points (variation selectors, the Hangul fillers, …). An answer is
// right only as the exact text, and a row holding one of them would look like its quotient and
// be marked wrong. Spaces draw a gap and are not among them.
bool DrawsNothing(char32_t c);

// The text without the characters that draw nothing.
std::u32string WithoutInvisibleCharacters(std::u32string_view text);
