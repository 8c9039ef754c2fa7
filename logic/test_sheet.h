#pragma once

#include <array>
#include <cstddef>
#include <string>

// The colours a verdict can be written in: the layout's green and grading's red.
enum class TextColour { Green, Red };

// One problem as the window shows it: dividend : divisor = entry, then verdict and answer.
// Every cell is text; numbers are parsed back from these texts whenever they are needed.
struct ProblemRow {
    std::string dividend;
    std::string divisor;
    std::string entry;
    std::string verdict;
    TextColour verdictColour = TextColour::Green;
    bool verdictVisible = false;
    std::string answer;
    bool answerVisible = false;

    bool operator==(const ProblemRow&) const = default;
};

inline constexpr std::size_t ProblemCount = 10;

inline constexpr char InitialVerdictText[] = "ВЕРНО!";
inline constexpr char InitialGradeLabelText[] = "Оценка  : ";

// Everything on the test window that the logic reads or writes, and the only store of the
// problems. A fresh sheet holds the layout's placeholders ("LB8" for the dividend of row 1).
struct TestSheet {
    TestSheet();

    std::array<ProblemRow, ProblemCount> rows;
    bool panelVisible = false;
    bool panelEnabled = true;
    bool startButtonVisible = true;
    bool doneButtonVisible = false;
    std::string gradeLabel = InitialGradeLabelText;
    bool gradeLabelVisible = false;
    bool timeLimitRunning = false;

    bool operator==(const TestSheet&) const = default;
};

// The placeholder of the window's label number n: "LB" followed by n.
std::string Placeholder(int labelNumber);
