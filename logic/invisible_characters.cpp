/*
 * Looks a character up by binary search in a sorted table of code point ranges, and filters a text
 * by that test, keeping the other characters in order.
 */
#include "invisible_characters.h"

#include <algorithm>
#include <iterator>

namespace {

// Both ends are inclusive, so a lone character has first equal to last.
struct Range {
    char32_t first;
    char32_t last;
};

// Unicode 15.1: General_Category Cc, Cf, Zl and Zp, and Default_Ignorable_Code_Point
// (DerivedCoreProperties.txt), merged and in order.
constexpr Range Invisible[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
    {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

} // namespace

bool DrawsNothing(char32_t c) {
    // Finds the first range ending at or after c, which relies on the table's order: 0x200D lands
    // on 0x200B–0x200F and matches, while a space (0x20) lands on 0x7F–0x9F, which starts after
    // it.
    const auto* range = std::lower_bound(std::begin(Invisible), std::end(Invisible), c,
                                         [](const Range& r, char32_t v) { return r.last < v; });
    // Above 0xE0FFF the search gives the end, which must not be dereferenced.
    return range != std::end(Invisible) && range->first <= c;
}

std::u32string WithoutInvisibleCharacters(std::u32string_view text) {
    std::u32string kept;
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                 [](char32_t c) { return !DrawsNothing(c); });
    return kept;
}
