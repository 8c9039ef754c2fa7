#pragma once

#include "random_source.h"
#include "test_run.h"

#include <ctime>
#include <string_view>

// Seeds the source from `now`, sets CorrectCount to 0 and writes ten new problems into the
// sheet, one fixed kind of decimal division per row. Draws 29 numbers.
void GenerateProblems(TestRun& run, RandomSource& random, std::time_t now,
                      std::string_view decimalSeparator);
