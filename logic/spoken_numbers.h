#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts a screen reader is given for the numbers of a problem, in Russian words. Speech
// servers rewrite the punctuation of a text before the synthesizer gets it (speech-dispatcher
// as Debian configures it turns "6,3" into "6 ,3", which is said «шесть три»); words pass
// through whole and are said the same by every synthesizer.

// The case a number is said in: the subject («одна целая одна десятая»), or after «на»
// («разделить на одну целую одну десятую»).
enum class NumberCase { Nominative, Accusative };

// A number text of the sheet ("6,3", "0,037", "12") in words: «шесть целых три десятых»,
// «ноль целых тридцать семь тысячных», «двенадцать». Whole numbers up to 999 999, up to six
// decimals. Throws std::invalid_argument for any other text.
std::string NumberInWords(std::string_view number, std::string_view decimalSeparator,
                          NumberCase numberCase = NumberCase::Nominative);

// A problem as a screen reader says it: «1. шесть целых три десятых разделить на три равно»,
// the divisor in the accusative («… разделить на одну целую одну десятую равно»).
// `rowNumber` is the row's number as shown (1 to 10). A number NumberInWords cannot say stays
// as written.
std::string SpokenProblem(std::size_t rowNumber, std::string_view dividend,
                          std::string_view divisor, std::string_view decimalSeparator);
