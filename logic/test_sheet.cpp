/*
 * Fills a fresh sheet's dividend, divisor and answer cells with label placeholders looked up by
 * row, and its verdict cells with the initial text; entries stay empty.
 */
#include "test_sheet.h"

namespace {

// Numbers of the window's labels that start with a placeholder, per row.
struct PlaceholderLabels {
    int dividend;
    int divisor;
    int answer;
};

// The order is the sheet's: the first element gives row 1 LB8, LB10 and LB12. Divisor and answer
// numbers do not rise by a fixed step, so they cannot be computed from the row.
constexpr std::array<PlaceholderLabels, ProblemCount> RowLabels{{
    {8, 10, 12},
    {15, 17, 20},
    {22, 23, 27},
    {29, 31, 34},
    {36, 38, 41},
    {43, 45, 48},
    {50, 52, 55},
    {57, 59, 62},
    {64, 66, 69},
    {71, 73, 76},
}};

} // namespace

std::string Placeholder(int labelNumber) {
    return "LB" + std::to_string(labelNumber);
}

TestSheet::TestSheet() {
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        ProblemRow& row = rows[i];
        row.dividend = Placeholder(RowLabels[i].dividend);
        row.divisor = Placeholder(RowLabels[i].divisor);
        row.answer = Placeholder(RowLabels[i].answer);
        row.verdict = InitialVerdictText;
    }
}
