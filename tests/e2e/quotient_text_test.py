#!/usr/bin/python3
"""Checks the end-to-end test's own arithmetic: the exact quotient and its shortest text."""

import os
import sys
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pupil_run import SLIPS, exact_quotient, mark_for, number_text, parse_number  # noqa: E402


class QuotientText(unittest.TestCase):
    def test_quotients_in_shortest_form(self):
        for dividend, divisor, quotient in [
            ("16,1", "7", "2,3"),
            ("63", "6", "10,5"),
            ("17,31", "0,1", "173,1"),
            ("17,314", "0,01", "1731,4"),
            ("17,31", "10", "1,731"),
            ("3,7", "100", "0,037"),
            ("7", "2", "3,5"),
            ("17,192", "5,6", "3,07"),
            ("86,55", "17,31", "5"),
            ("0", "17,31", "0"),
            ("1", "100000", "0,00001"),
            ("123456789012345", "1", "123456789012345"),
        ]:
            with self.subTest(f"{dividend} : {divisor}"):
                self.assertEqual(number_text(exact_quotient(dividend, divisor)), quotient)

    def test_texts_read_back_to_their_value(self):
        for text in ["0", "7", "10,5", "0,037", "1731,4", "-2,5"]:
            with self.subTest(text):
                self.assertEqual(number_text(parse_number(text)), text)

    def test_rejects_what_no_pupil_could_write(self):
        for dividend, divisor in [("1", "3"), ("2", "0"), ("1,5", "7"),
                                  ("1", "1099511627776"), ("1", "1000000"),
                                  ("1234567890123456", "1")]:
            with self.subTest(f"{dividend} : {divisor}"):
                with self.assertRaises(ValueError):
                    exact_quotient(dividend, divisor)
        for text in ["2.5", " 2,5", "2,", ",5", "", "2,5,1", "LB8"]:
            with self.subTest(text):
                with self.assertRaises(ValueError):
                    parse_number(text)

    def test_marks(self):
        for right, mark in [(10, 5), (9, 4), (8, 3), (7, 2), (0, 2)]:
            with self.subTest(right=right):
                self.assertEqual(mark_for(right), mark)

    def test_every_slip_but_the_right_ones_differs_from_the_right_text(self):
        for quotient in [Fraction(23, 10), Fraction(5), Fraction(0), Fraction(37, 1000)]:
            right = number_text(quotient)
            for letter, (what, slip) in SLIPS.items():
                typed = slip(quotient)
                with self.subTest(quotient=right, slip=what):
                    # The right text, typed on the main keys or on the numeric keypad.
                    if letter in ("R", "K"):
                        self.assertEqual(typed, right)
                    elif letter == "P" and "," not in right:
                        self.assertEqual(typed, right)  # nothing to swap
                    else:
                        self.assertNotEqual(typed, right)


if __name__ == "__main__":
    unittest.main()
