/*
 * Turns a decimal text into Russian words and joins two such numbers into a spoken division.
 * NumberInWords splits the text at the separator, has Digits check and read each part, then lets
 * AppendWhole and AppendBelowThousand add words from the highest place down. They share a Words,
 * which puts in the spaces and bends endings for the case, so callers pass nominative forms. Bad
 * text surfaces as std::invalid_argument, which SpokenProblem catches for each number on its own.
 */
#include "spoken_numbers.h"

#include <array>
#include <stdexcept>

namespace {

enum class Gender { Masculine, Feminine };

// The feminine singular words take other endings in the accusative: «одну», «тысячу», «целую»,
// «десятую»; every other word stays as it is (masculine «один» is inanimate here).
struct Words {
    NumberCase numberCase;
    std::string text;

    void Add(std::string_view word) {
        // Tens and Hundreds hold empty strings for places that are not said, so 37 adds no word
        // for its hundreds and no stray space.
        if (word.empty()) {
            return;
        }
        if (!text.empty()) {
            text += ' ';
        }
        const std::string_view feminine = "ая";
        const std::string_view a = "а";
        // The ending is cut by its size in bytes, not letters, because Cyrillic letters take more
        // than one byte in UTF-8: «десятая» loses «ая» and gains «ую».
        if (numberCase == NumberCase::Accusative && word.ends_with(feminine)) {
            text += std::string(word.substr(0, word.size() - feminine.size())) + "ую";
            return;
        }
        if (numberCase == NumberCase::Accusative && (word == "одна" || word == "тысяча")) {
            text += std::string(word.substr(0, word.size() - a.size())) + "у";
            return;
        }
        text += word;
    }
};

constexpr std::array<const char*, 20> Units{
    "ноль",       "один",        "два",        "три",          "четыре",
    "пять",       "шесть",       "семь",       "восемь",       "девять",
    "десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
    "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
constexpr std::array<const char*, 10> Tens{
    "",          "",           "двадцать",  "тридцать",    "сорок",
    "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr std::array<const char*, 10> Hundreds{"",          "сто",      "двести",   "триста",
                                               "четыреста", "пятьсот",  "шестьсот", "семьсот",
                                               "восемьсот", "девятьсот"};

// The stems of the fractions' names, by the number of decimals: «десятая», «сотых», …
constexpr std::array<const char*, 7> FractionStems{
    "", "десят", "сот", "тысячн", "десятитысячн", "стотысячн", "миллионн"};
// Six decimals reach 999 999 at most, the largest number AppendWhole can say; a longer table of
// stems would need a wider AppendWhole too.
constexpr std::size_t MaxDecimals = FractionStems.size() - 1;
constexpr unsigned long MaxWhole = 999'999;

// The last word agrees with a feminine noun as «одна», «две»; a masculine one as «один», «два».
void AppendBelowThousand(Words& words, unsigned long n, Gender gender) {
    // Needs n from 1 to 999: a larger n would index past Hundreds, and 0 would come out as «ноль»,
    // which is why AppendWhole handles 0 itself.
    words.Add(Hundreds[n / 100]);
    if (n / 100 != 0 && n % 100 == 0) {
        return;
    }
    n %= 100;
    if (n >= 20) {
        words.Add(Tens[n / 10]);
        n %= 10;
        if (n == 0) {
            return;
        }
    }
    if (gender == Gender::Feminine && (n == 1 || n == 2)) {
        words.Add(n == 1 ? "одна" : "две");
    } else {
        words.Add(Units[n]);
    }
}

// «одна тысяча», «две тысячи», «пять тысяч», «одиннадцать тысяч».
const char* ThousandsWord(unsigned long thousands) {
    const unsigned long lastTwo = thousands % 100;
    const unsigned long last = thousands % 10;
    // Tested before the last digit: 11 to 14 end in 1 to 4 yet take «тысяч», as do 111 to 114,
    // while 21 goes on to «тысяча».
    if (lastTwo >= 11 && lastTwo <= 14) {
        return "тысяч";
    }
    if (last == 1) {
        return "тысяча";
    }
    return last >= 2 && last <= 4 ? "тысячи" : "тысяч";
}

void AppendWhole(Words& words, unsigned long n, Gender gender) {
    if (n == 0) {
        words.Add(Units[0]);
        return;
    }
    if (n >= 1000) {
        // «тысяча» is feminine, so the count of thousands is too, whatever `gender` asks for the
        // rest: 2002 in the masculine is «две тысячи два».
        AppendBelowThousand(words, n / 1000, Gender::Feminine);
        words.Add(ThousandsWord(n / 1000));
        n %= 1000;
        if (n == 0) {
            return;
        }
    }
    AppendBelowThousand(words, n, gender);
}

// «одна целая», «двадцать одна …» take the singular; everything else «целых», «десятых».
bool TakesSingular(unsigned long n) {
    return n % 10 == 1 && n % 100 != 11;
}

unsigned long Digits(std::string_view text, std::string_view number) {
    if (text.empty()) {
        throw std::invalid_argument("not a number text: " + std::string(number));
    }
    unsigned long value = 0;
    for (const char c : text) {
        // The bound is tested before each digit is added, so the value stays below ten million and
        // cannot overflow; 1000000 still gets through, hence the caller's own check.
        if (c < '0' || c > '9' || value > MaxWhole) {
            throw std::invalid_argument("not a number text in range: " + std::string(number));
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

} // namespace

std::string NumberInWords(std::string_view number, std::string_view decimalSeparator,
                          NumberCase numberCase) {
    // An empty separator would be found at position 0 and leave no whole part; with npos, substr
    // takes the entire text as a whole number.
    const std::size_t at =
        decimalSeparator.empty() ? std::string_view::npos : number.find(decimalSeparator);
    const std::string_view whole = number.substr(0, at);
    const unsigned long wholeValue = Digits(whole, number);
    if (wholeValue > MaxWhole) {
        throw std::invalid_argument("too large to say: " + std::string(number));
    }
    Words words{numberCase, {}};
    if (at == std::string_view::npos) {
        AppendWhole(words, wholeValue, Gender::Masculine);
        return words.text;
    }
    const std::string_view fraction = number.substr(at + decimalSeparator.size());
    if (fraction.size() > MaxDecimals) {
        throw std::invalid_argument("too many decimals to say: " + std::string(number));
    }
    // Leading zeros vanish from the value but still count in fraction.size(): "0,037" gives 37 and
    // the stem for three decimals, «тысячн».
    const unsigned long fractionValue = Digits(fraction, number);
    AppendWhole(words, wholeValue, Gender::Feminine);
    words.Add(TakesSingular(wholeValue) ? "целая" : "целых");
    AppendWhole(words, fractionValue, Gender::Feminine);
    words.Add(std::string(FractionStems[fraction.size()]) +
              (TakesSingular(fractionValue) ? "ая" : "ых"));
    return words.text;
}

std::string SpokenProblem(std::size_t rowNumber, std::string_view dividend,
                          std::string_view divisor, std::string_view decimalSeparator) {
    const auto said = [&](std::string_view number, NumberCase numberCase) {
        try {
            return NumberInWords(number, decimalSeparator, numberCase);
        } catch (const std::invalid_argument&) {
            return std::string(number);
        }
    };
    return std::to_string(rowNumber) + ". " + said(dividend, NumberCase::Nominative) +
           " разделить на " + said(divisor, NumberCase::Accusative) + " равно";
}
