/*
 * Checks the decimal separator chosen for a language tag, one test per row of a single table. Each
 * tag goes through DecimalSeparatorOf, and the answer is compared as text with a comma or a point.
 * The rows cover plain languages, regions that differ from their language, and tags that match
 * nothing, for which the comma is the fallback.
 */
#include "language_separator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LanguageCase {
    const char* name;
    const char* tag;
    const char* separator;
};

std::ostream& operator<<(std::ostream& out, const LanguageCase& c) {
    return out << c.name;
}

// A region can overrule its language: es-ES gives a comma, es-MX and es-419 a point. Matching goes
// by whole subtags, so eng is not en, de-CHX is not de-CH, and the cut-off es-4 falls back to the
// comma. Case and an underscore in place of the hyphen make no difference: EN-GB and en_US both
// give a point.
const LanguageCase Languages[] = {
    // Russian and the languages of Russia's schools and neighbours: ",".
    {"Russian", "ru", ","},
    {"RussianOfRussia", "ru-RU", ","},
    {"RussianOfKazakhstan", "ru-KZ", ","},
    {"Belarusian", "be-BY", ","},
    {"Kazakh", "kk", ","},
    {"KazakhOfKazakhstan", "kk-KZ", ","},
    {"Kyrgyz", "ky-KG", ","},
    {"Tatar", "tt-RU", ","},
    {"Bashkir", "ba-RU", ","},
    {"Chuvash", "cv", ","},
    {"Sakha", "sah-RU", ","},
    {"Chechen", "ce", ","},
    {"Ossetian", "os", ","},
    {"Armenian", "hy-AM", ","},
    {"Ukrainian", "uk-UA", ","},
    {"Georgian", "ka", ","},
    {"Azerbaijani", "az-Latn-AZ", ","},
    {"Uzbek", "uz-Cyrl", ","},
    {"Tajik", "tg", ","},
    {"Romanian", "ro-MD", ","},
    {"German", "de-DE", ","},
    {"Portuguese", "pt-BR", ","},
    {"Spanish", "es-ES", ","},
    {"EnglishOfSouthAfrica", "en-ZA", ","},
    // A language that writes a point, and the regions that write otherwise than theirs.
    {"English", "en", "."},
    {"EnglishOfTheUs", "en-US", "."},
    {"EnglishUpperCase", "EN-GB", "."},
    {"EnglishUnderscore", "en_US", "."},
    {"Chinese", "zh-Hans-CN", "."},
    {"Japanese", "ja", "."},
    {"Hebrew", "he-IL", "."},
    {"Hindi", "hi-IN", "."},
    {"Mongolian", "mn-MN", "."},
    {"Filipino", "fil", "."},
    {"Cantonese", "yue-HK", "."},
    {"GermanOfSwitzerland", "de-CH", "."},
    {"SpanishOfMexico", "es-MX", "."},
    {"SpanishOfLatinAmerica", "es-419", "."},
    // What the rule does not know or cannot read: ",".
    {"Unknown", "xx", ","},
    {"Empty", "", ","},
    {"Garbage", "-en", ","},
    {"LongerLanguageSharingAPrefix", "eng", ","},
    {"PrefixOfARow", "fi", ","},
    {"SharedPrefixOfRegion", "de-CHX", ","},
    {"TheWildcard", "*", ","},
    {"TwoTagsInOne", "en zh", ","},
    {"ARowWithoutItsEnd", "es-4", ","},
};

class LanguageSeparatorTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageSeparatorTest, GivesTheSeparatorTheLanguageWrites) {
    const LanguageCase& c = GetParam();
    // Wrapping the result in std::string makes this a comparison of characters, not of pointers.
    // The tag is added to the message because the parameter itself prints only its name.
    EXPECT_EQ(std::string(DecimalSeparatorOf(c.tag)), c.separator) << c.tag;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSeparatorTest, testing::ValuesIn(Languages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
