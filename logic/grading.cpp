#include "grading.h"

#include "number_text.h"

Mark MarkFor(std::int32_t correctCount) {
    switch (correctCount) {
    case 10:
        return {"Ваша оценка 5", "5"};
    case 9:
        return {"Ваша оценка 4", "4"};
    case 8:
        return {"Ваша оценка 3", "3"};
    default:
        return {"Ваша оценка 2", "2"};
    }
}

// Grading is the only action that shows the grade label, and nothing hides it again.
bool IsGraded(const TestSheet& sheet) {
    return sheet.gradeLabelVisible;
}

void GradeTest(TestRun& run, std::string_view decimalSeparator,
               const ShowMessageFunction& showMessage) {
    TestSheet& sheet = run.sheet;
    if (IsGraded(sheet)) {
        return;
    }
    sheet.timeLimitRunning = false;
    run.deadline.reset();

    // Grading's four steps (quotients, answers shown, verdicts shown, entries judged) in one
    // pass over the rows: nothing is drawn before the message box opens, so the pupil sees
    // what four passes would show. StrToFloat reads every text that generation writes
    // (problem_space_test), so no pass stops half-way.
    for (ProblemRow& row : sheet.rows) {
        const long double dividend = StrToFloat(row.dividend, decimalSeparator);
        const long double divisor = StrToFloat(row.divisor, decimalSeparator);
        row.answer = FloatToStr(dividend / divisor, decimalSeparator);
        row.answerVisible = true;
        row.verdictVisible = true;
        // Text against text: no trimming and no reading of the entry as a number.
        if (row.entry == row.answer) {
            ++run.CorrectCount;
            row.verdict = RightVerdictText;
        } else {
            row.verdictColour = TextColour::Red;
            row.verdict = WrongVerdictText;
        }
    }
    sheet.doneButtonVisible = false;
    sheet.panelEnabled = false;
    sheet.gradeLabelVisible = true;

    const Mark mark = MarkFor(run.CorrectCount);
    showMessage(mark.message);
    sheet.gradeLabel += mark.digit;
}
