#pragma once

#include "test_run.h"

#include <functional>
#include <string>
#include <string_view>

// Shows a message to the pupil and returns only once the pupil has closed it.
using ShowMessageFunction = std::function<void(const std::string& message)>;

inline constexpr char RightVerdictText[] = "Верно!";
inline constexpr char WrongVerdictText[] = "Ошибка!";

struct Mark {
    const char* message;
    const char* digit;
};

// The five-point school mark for a count of right answers: 10 gives 5, 9 gives 4, 8 gives 3,
// anything less 2.
Mark MarkFor(std::int32_t correctCount);

bool IsGraded(const TestSheet& sheet);

// Ends the test: works out every row's quotient from the sheet's texts, judges each entry as
// text, closes the sheet for input and shows the mark. While `showMessage` runs, the sheet
// already shows the verdicts, the quotients and the grade label; the mark's digit is appended
// to the label once it returns. A graded sheet is final: a further call does nothing.
void GradeTest(TestRun& run, std::string_view decimalSeparator,
               const ShowMessageFunction& showMessage);
