/*
 * Checks which code points count as drawing nothing, and what remains of a text once they are
 * taken out. A table drives DrawsNothing one character at a time, each row becoming a test of its
 * own, while a separate test hands whole strings to WithoutInvisibleCharacters. Several rows sit
 * on both sides of a boundary, so a range that grows or shrinks by one code point there fails
 * under the name of the character concerned.
 */
#include "invisible_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CharacterCase {
    const char* name;
    char32_t c;
    bool drawsNothing;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CharacterCase& c) {
    return out << c.name;
}

// Blanks that take up width, such as U+00A0, U+2009 and U+3000, are expected to be false although
// they leave no ink. Neighbours pin the edges: U+17B3 is false, U+17B4 and U+17B5 are true, U+17B6
// is false again.
const CharacterCase Characters[] = {
    {"Null", U'\0', true},
    {"Tab", U'\t', true},
    {"LineFeed", U'\n', true},
    {"CarriageReturn", U'\r', true},
    {"Delete", U'\x7F', true},
    {"NextLine", U'\x85', true},
    {"LastC1Control", U'\x9F', true},
    {"SoftHyphen", U'\xAD', true},
    {"CombiningGraphemeJoiner", U'\x34F', true},
    {"ArabicLetterMark", U'\x61C', true},
    {"HangulChoseongFiller", U'\x115F', true},
    {"KhmerIndependentVowelQaau", U'\x17B3', false},
    {"KhmerVowelInherentAq", U'\x17B4', true},
    {"KhmerVowelInherentAa", U'\x17B5', true},
    {"KhmerVowelSignAa", U'\x17B6', false},
    {"MongolianFreeVariationSelector1", U'\x180B', true},
    {"MongolianFreeVariationSelector3", U'\x180D', true},
    {"MongolianVowelSeparator", U'\x180E', true},
    {"MongolianFreeVariationSelector4", U'\x180F', true},
    {"MongolianDigitZero", U'\x1810', false},
    {"ZeroWidthSpace", U'\x200B', true},
    {"ZeroWidthJoiner", U'\x200D', true},
    {"LeftToRightMark", U'\x200E', true},
    {"RightToLeftMark", U'\x200F', true},
    {"LineSeparator", U'\x2028', true},
    {"ParagraphSeparator", U'\x2029', true},
    {"LeftToRightEmbedding", U'\x202A', true},
    {"RightToLeftOverride", U'\x202E', true},
    {"WordJoiner", U'\x2060', true},
    {"FirstStrongIsolate", U'\x2068', true},
    {"PopDirectionalIsolate", U'\x2069', true},
    {"HangulFiller", U'\x3164', true},
    {"VariationSelector16", U'\xFE0F', true},
    {"ZeroWidthNoBreakSpace", U'\xFEFF', true},
    {"HalfwidthWhiteCircle", U'\xFFEE', false},
    {"FirstReservedBeforeTheSpecials", U'\xFFF0', true},
    {"LastReservedBeforeTheSpecials", U'\xFFF8', true},
    {"InterlinearAnnotationAnchor", U'\xFFF9', true},
    {"InterlinearAnnotationTerminator", U'\xFFFB', true},
    {"ObjectReplacementCharacter", U'\xFFFC', false},
    {"EgyptianHieroglyphFormatControl", U'\x1343F', true},
    {"MusicalSymbolEndPhrase", U'\x1D17A', true},
    {"LanguageTag", U'\xE0001', true},
    {"TagLatinSmallA", U'\xE0061', true},
    {"LastVariationSelector", U'\xE01EF', true},
    {"Space", U' ', false},
    {"Digit", U'7', false},
    {"Comma", U',', false},
    {"FullStop", U'.', false},
    {"HyphenMinus", U'-', false},
    {"LatinLetter", U'E', false},
    {"NoBreakSpace", U'\xA0', false},
    {"AfterSoftHyphen", U'\xAE', false},
    {"CyrillicLetter", U'\x434', false},
    {"ThinSpace", U'\x2009', false},
    {"Hyphen", U'\x2010', false},
    {"MinusSign", U'\x2212', false},
    {"IdeographicSpace", U'\x3000', false},
    {"ReplacementCharacter", U'\xFFFD', false},
    {"PrivateUse", U'\xE000', false},
    {"MathematicalDigit", U'\x1D7D8', false},
    {"AfterTheTags", U'\xE1000', false},
    {"LastCodePoint", U'\x10FFFF', false},
};

class InvisibleCharacterTest : public testing::TestWithParam<CharacterCase> {};

TEST_P(InvisibleCharacterTest, DrawsNothingNamesTheCharactersWithoutAShape) {
    EXPECT_EQ(DrawsNothing(GetParam().c), GetParam().drawsNothing);
}

// GoogleTest appends the returned name to the test's name, so names must be unique within the
// table and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(InvisibleCharacters, InvisibleCharacterTest, testing::ValuesIn(Characters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InvisibleCharacters, TheTextKeepsEveryOtherCharacterInItsOrder) {
    // The literal is split because a \x escape swallows every hex digit after it: unsplit, \x200B
    // followed by 0 would be read as the single character \x200B0. The mark, the zero width space,
    // the tab, the soft hyphen, both line ends and the tag go; the blank before the comma stays.
    EXPECT_EQ(WithoutInvisibleCharacters(U"\x200E"
                                         U"1\x200B"
                                         U"0 ,\t5\xAD\r\n"
                                         U"\xE0001"),
              U"10 ,5");
    // A text made up of nothing else becomes empty.
    EXPECT_EQ(WithoutInvisibleCharacters(U"\x2060\xFEFF"), U"");
    // Blanks are kept even at the ends, so this is no trimming.
    EXPECT_EQ(WithoutInvisibleCharacters(U" 3,5 "), U" 3,5 ");
}

} // namespace
