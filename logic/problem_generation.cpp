#include "problem_generation.h"

#include "number_text.h"

#include <string>

namespace {

class ProblemWriter {
public:
    ProblemWriter(RandomSource& random, std::string_view separator)
        : random_(random)
        , separator_(separator) {}

    int Below(int n) { return RandomBelow(random_, n); }
    int Digit() { return Below(9) + 1; }
    int Small() { return Below(9); }

    std::string Text(long double value) const { return FloatToStr(value, separator_); }
    long double Parse(const std::string& text) const { return StrToFloat(text, separator_); }

    // u + t × 0.1 with fresh digits u and t: 1,1 to 9,9.
    long double UnitsAndTenths() {
        const int u = Digit();
        const int t = Digit();
        return u + t * 0.1L;
    }

    // u + t × 0.1 + (s + 0.01): the whole number s is added together with the constant 0.01, so
    // the hundredths digit is always 1 (17,31 for u = 9, t = 3, s = 8).
    long double WithHundredthOne() {
        const long double unitsAndTenths = UnitsAndTenths();
        const int s = Small();
        return unitsAndTenths + (s + 0.01L);
    }

    // A whole divisor of 2 to 9 and a dividend of (base + 0..8) tenths times it. The dividend is
    // built from the divisor read back from its text, so it is an exact multiple of what shows.
    void WholeDivisor(ProblemRow& row, int tenthsBase) {
        row.divisor = IntToStr(Below(8) + 2);
        const std::int32_t divisor = StrToInt(row.divisor);
        row.dividend = Text((Below(9) + tenthsBase) * 0.1L * divisor);
    }

    // A decimal divisor u,t and a dividend of (p + q × step) times it, again from the divisor
    // as read back from its text.
    void DecimalDivisor(ProblemRow& row, long double step) {
        row.divisor = Text(UnitsAndTenths());
        const long double divisor = Parse(row.divisor);
        const int p = Digit();
        const int q = Digit();
        row.dividend = Text((p + q * step) * divisor);
    }

private:
    RandomSource& random_;
    std::string_view separator_;
};

} // namespace

void GenerateProblems(TestRun& run, RandomSource& random, std::time_t now,
                      std::string_view decimalSeparator) {
    SeedRandom(random, now);
    run.CorrectCount = 0;

    ProblemWriter writer(random, decimalSeparator);
    auto& rows = run.sheet.rows;

    writer.WholeDivisor(rows[0], 21);
    writer.WholeDivisor(rows[1], 101);

    rows[2].divisor = writer.Text(0.1L);
    rows[2].dividend = writer.Text(writer.WithHundredthOne());

    rows[3].divisor = writer.Text(0.01L);
    {
        const long double base = writer.WithHundredthOne();
        const int h = writer.Digit();
        rows[3].dividend = writer.Text(base + h * 0.001L);
    }

    rows[4].divisor = writer.Text(10.0L);
    rows[4].dividend = writer.Text(writer.WithHundredthOne());

    rows[5].divisor = writer.Text(100.0L);
    rows[5].dividend = writer.Text(writer.UnitsAndTenths());

    rows[6].divisor = writer.Text(2.0L);
    rows[6].dividend = writer.Text(writer.Below(10) * 2 + 1);

    writer.DecimalDivisor(rows[7], 0.1L);
    writer.DecimalDivisor(rows[8], 0.01L);

    rows[9].divisor = writer.Text(writer.WithHundredthOne());
    {
        const long double divisor = writer.Parse(rows[9].divisor);
        const int k = writer.Below(8);
        rows[9].dividend = writer.Text(k * divisor);
    }
}
