/*
 * Gives ten worked division problems, each tying the scripted draws to the comma-separated texts
 * they must produce. ExampleDraws joins the rows' draws, in row order, into the one script that
 * ScriptedRandom replays, so neither rows nor draws can be reordered freely.
 */
#pragma once

#include "scripted_random.h"

#include <array>
#include <string>
#include <vector>

// The draws that make the worked examples of each row, and the texts they give with ",".
struct ExampleRow {
    std::vector<Draw> draws;
    std::string dividend;
    std::string divisor;
    std::string quotient;
};

// row10Factor is the value of row 10's last draw. The texts fit 5 (17,31 × 5 = 86,55) and 0
// (dividend and quotient both 0).
inline std::array<ExampleRow, 10> ExampleRows(int row10Factor = 5) {
    return {{
        {{{8, 5}, {9, 2}}, "16,1", "7", "2,3"},
        {{{8, 4}, {9, 4}}, "63", "6", "10,5"},
        {{{9, 8}, {9, 2}, {9, 8}}, "17,31", "0,1", "173,1"},
        {{{9, 8}, {9, 2}, {9, 8}, {9, 3}}, "17,314", "0,01", "1731,4"},
        {{{9, 8}, {9, 2}, {9, 8}}, "17,31", "10", "1,731"},
        {{{9, 2}, {9, 6}}, "3,7", "100", "0,037"},
        {{{10, 3}}, "7", "2", "3,5"},
        {{{9, 4}, {9, 5}, {9, 2}, {9, 3}}, "19,04", "5,6", "3,4"},
        {{{9, 4}, {9, 5}, {9, 2}, {9, 6}}, "17,192", "5,6", "3,07"},
        {{{9, 8}, {9, 2}, {9, 8}, {8, row10Factor}},
         row10Factor == 0 ? "0" : "86,55",
         "17,31",
         row10Factor == 0 ? "0" : "5"},
    }};
}

inline std::vector<Draw> ExampleDraws(int row10Factor = 5) {
    std::vector<Draw> draws;
    for (const ExampleRow& row : ExampleRows(row10Factor)) {
        draws.insert(draws.end(), row.draws.begin(), row.draws.end());
    }
    return draws;
}
