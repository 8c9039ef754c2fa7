#!/usr/bin/python3
"""One pupil's run of decimal-division-test, from the outside.

Starts the program in a private desktop (see desktop_session.py) under a Russian locale, reads
its window through the AT-SPI accessibility tree and works it with real pointer clicks and key
presses: checks that no problem is readable before "Начать", starts the test, reads the ten
problems, works out each quotient exactly, types answers as the answer plan says (right ones,
and wrong ones of several kinds), presses "Готово!", reads the mark in the message box, closes
it from the keyboard and checks every verdict, every shown quotient and the grade label.

    /usr/bin/python3 pupil_run.py PROGRAM [--plan PLAN]

PLAN has one letter per row (see SLIPS); the mark the window must give follows from it.
Exits 0 when the window did everything right, 1 with what was expected and what was seen.
Set DDT_E2E_KEEP=1 to keep the session's directory with the program's log.
"""

import argparse
import os
import re
import sys
import time
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import (DesktopSession, SessionError, in_own_pid_namespace,  # noqa: E402
                             wait_for)

PROGRAM_ENV = {
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    "LANG": "ru_RU.UTF-8",
    "LC_ALL": "ru_RU.UTF-8",
    "QT_QPA_PLATFORM": "xcb",
}
SEPARATOR = ","  # the decimal separator of ru_RU

ROWS = 10
APPLICATION_NAME = "Деление десятичных дробей"
# The labels' names: the title's «№» is named «номер», which speech servers would give as "No".
TITLE_TEXTS = ("Тест номер 5", "5 класс", '"Деление десятичных дробей"')
PANEL_TITLE = "Деление десятичных дробей"
START_BUTTON = "Начать"
DONE_BUTTON = "Готово!"
RIGHT_VERDICT = "Верно!"
WRONG_VERDICT = "Ошибка!"
GRADE_LABEL = "Оценка  : "
OK_BUTTON_NAMES = ("OK", "ОК")  # Latin, or Cyrillic where Qt's own texts are translated
MARK_FOR_RIGHT_ANSWERS = {10: 5, 9: 4, 8: 3}  # fewer right answers give 2
LOWEST_MARK = 2
# The window writes numbers with at most 15 significant digits, and without an exponent only
# from 0,00001 up to 15 integer digits; the problems are made to stay within that.
MAX_SIGNIFICANT_DIGITS = 15
SMALLEST_FIXED = Fraction(1, 100000)

STEP_TIMEOUT = 120.0  # seconds for any one thing the window has to do

NUMBER_PATTERN = re.compile(r"^-?\d+(?:,\d+)?$")
COMMA_DECIMAL = re.compile(r"\d,\d")
BARE_NUMBER = re.compile(r"^\s*-?\d+(?:[,.]\d+)?\s*$")
# The problem as screen readers are given it, in words: «1. шесть целых три десятых разделить на
# три равно».
PROBLEM_NAME = re.compile(r"^(\d+)\. (.+) разделить на (.+) равно$")
ENTRY_ROLES = ("text", "entry")
ENTRY_NAME = "поле ответа"
DIALOG_ROLES = ("dialog", "alert")  # Qt gives a QMessageBox the role alert



NUMBER_WORDS = {
    word: value for value, words in enumerate([
        "ноль", "один одна одну", "два две", "три", "четыре", "пять", "шесть", "семь", "восемь",
        "девять", "десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать",
        "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"])
    for word in words.split()}
NUMBER_WORDS.update({word: 10 * (i + 2) for i, word in enumerate(
    "двадцать тридцать сорок пятьдесят шестьдесят семьдесят восемьдесят девяносто".split())})
NUMBER_WORDS.update({word: 100 * (i + 1) for i, word in enumerate(
    "сто двести триста четыреста пятьсот шестьсот семьсот восемьсот девятьсот".split())})
FRACTION_STEMS = {"десят": 1, "сот": 2, "тысячн": 3, "десятитысячн": 4}


def problem_from_words(label):
    """(row number, dividend, divisor) of a problem as screen readers are given it, the numbers
    as the window shows them; None for anything else."""
    match = PROBLEM_NAME.match(label or "")
    numbers = match and (number_from_words(match.group(2)), number_from_words(match.group(3)))
    return (match.group(1), *numbers) if match and None not in numbers else None


def number_from_words(words):
    """The number text ("6,3") that Russian words say («шесть целых три десятых», after «на»
    «одну целую одну десятую»), or None. The window gives screen readers its problems so."""
    whole = None
    number = 0
    for word in words.split(" "):
        if word in NUMBER_WORDS:
            number += NUMBER_WORDS[word]
        elif word in ("целая", "целую", "целых") and whole is None:
            whole, number = number, 0
        elif whole is not None and word[-2:] in ("ая", "ую", "ых") and word[:-2] in FRACTION_STEMS:
            decimals = FRACTION_STEMS[word[:-2]]
            if not words.endswith(word) or number >= 10 ** decimals:
                return None
            return f"{whole},{number:0{decimals}d}"
        else:
            return None
    return None if whole is not None else str(number)


class Failure(Exception):
    """The window did not do what a pupil is promised."""


# Exact arithmetic ------------------------------------------------------------------------------

def parse_number(text):
    """The exact value of a number as the window writes it ("16,1"), as a Fraction."""
    if not NUMBER_PATTERN.match(text):
        raise ValueError(f"{text!r} is not a number written with {SEPARATOR!r}")
    return Fraction(text.replace(SEPARATOR, "."))


def number_text(value):
    """The shortest text of an exactly decimal value: no trailing zeros, no exponent, ","."""
    value = Fraction(value)
    sign = "-" if value < 0 else ""
    value = abs(value)
    places = 0
    while (value * 10 ** places).denominator != 1:
        places += 1
        if places > 60:
            raise ValueError(f"{value} has no finite decimal expansion")
    digits = str(value.numerator * 10 ** places // value.denominator).rjust(places + 1, "0")
    whole, fraction = digits[:len(digits) - places], digits[len(digits) - places:]
    return sign + whole + (SEPARATOR + fraction if fraction else "")


def exact_quotient(dividend_text, divisor_text):
    dividend = parse_number(dividend_text)
    divisor = parse_number(divisor_text)
    if divisor == 0:
        raise ValueError(f"{dividend_text} : {divisor_text} divides by zero")
    quotient = dividend / divisor
    denominator = quotient.denominator
    for prime in (2, 5):
        while denominator % prime == 0:
            denominator //= prime
    if denominator != 1:
        raise ValueError(f"{dividend_text} : {divisor_text} = {quotient} is no finite decimal")
    text = number_text(quotient)
    significant = len(text.replace(SEPARATOR, "").lstrip("-0")) or 1
    if significant > MAX_SIGNIFICANT_DIGITS:
        raise ValueError(f"{dividend_text} : {divisor_text} = {text} has more than "
                         f"{MAX_SIGNIFICANT_DIGITS} significant digits")
    if quotient != 0 and abs(quotient) < SMALLEST_FIXED:
        raise ValueError(f"{dividend_text} : {divisor_text} = {text} is too small to be "
                         f"written without an exponent")
    return quotient


def mark_for(right_answers):
    return MARK_FOR_RIGHT_ANSWERS.get(right_answers, LOWEST_MARK)


def with_trailing_zero(text):
    return text + ("0" if SEPARATOR in text else SEPARATOR + "0")


# What the pupil types into a row, given the row's exact quotient.
SLIPS = {
    "R": ("the right quotient", lambda q: number_text(q)),
    "Z": ("the right quotient with a trailing zero", lambda q: with_trailing_zero(number_text(q))),
    "B": ("the right quotient after a blank", lambda q: " " + number_text(q)),
    "P": ("the right quotient with a point for the comma",
          lambda q: number_text(q).replace(SEPARATOR, ".")),
    "W": ("the right quotient plus one tenth", lambda q: number_text(q + Fraction(1, 10))),
    "E": ("nothing", lambda q: ""),
    # Typed on the numeric keypad under the X server's English layout, whose decimal key is a
    # point: the window types the locale's comma for it.
    "K": ("the right quotient on the numeric keypad", lambda q: number_text(q)),
}
KEYPAD_KEYS = {**{str(digit): f"KP_{digit}" for digit in range(10)}, SEPARATOR: "KP_Decimal"}
DEFAULT_PLAN = "RRRRRRRRZW"


# Reading the accessibility tree ------------------------------------------------------------

class Node:
    """What one accessible object showed at the moment it was read."""

    def __init__(self, accessible, role, name, states, extents, text, children, label=None):
        self.accessible = accessible
        self.role = role
        self.name = name
        self.states = states
        self.extents = extents  # (x, y, width, height) on the screen, for showing objects
        self.text = text  # the contents of an entry
        self.children = children
        self.label = label  # for an entry, what labels it (its problem), as screen readers read it

    @property
    def showing(self):
        return "showing" in self.states

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find(self, role=None, name=None, showing=None):
        return [node for node in self.walk()
                if (role is None or node.role in ((role,) if isinstance(role, str) else role))
                and (name is None or node.name == name)
                and (showing is None or node.showing == showing)]

    def dump(self, depth=0):
        line = "  " * depth + f"{self.role} {self.name!r}"
        if self.label is not None:
            line += f" label={self.label!r}"
        if self.text is not None:
            line += f" text={self.text!r}"
        flags = sorted(self.states & {"showing", "enabled", "focused", "active", "editable"})
        line += f" [{' '.join(flags)}]"
        if self.extents:
            line += " at {}".format(self.extents)
        return "\n".join([line] + [child.dump(depth + 1) for child in self.children])


class Reader:
    """Reads the program's objects through pyatspi, always fresh from the program."""

    def __init__(self, session):
        # libatspi finds both buses from the environment when it is first loaded.
        for variable in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            os.environ[variable] = session.env[variable]
        os.environ["AT_SPI_BUS_ADDRESS"] = session.accessibility_bus
        import pyatspi
        from gi.repository import Atspi
        self.pyatspi = pyatspi
        self.Atspi = Atspi
        Atspi.set_timeout(5000, 15000)  # milliseconds for one call, and for a starting program

    def application(self, pid):
        def probe():
            desktop = self.pyatspi.Registry.getDesktop(0)
            seen = []
            for index in range(desktop.childCount):
                application = desktop.getChildAtIndex(index)
                if application is None:
                    continue
                if application.get_process_id() == pid:
                    # The program cannot tell us when something changed (we run no event
                    # loop), so nothing may be answered from a cache.
                    application.set_cache_mask(self.Atspi.Cache.NONE)
                    return application
                seen.append(application.name)
            return None, f"applications {seen}"
        return wait_for(f"the program (pid {pid}) on the accessibility bus", probe, STEP_TIMEOUT)

    def states(self, accessible):
        return {state.value_nick for state in accessible.get_state_set().get_states()}

    def role_name(self, accessible):
        """The role's name; at-spi2-core 2.56 (Debian 13) calls the push button "button",
        2.46 (Debian 12) "push button": the role itself decides, under its older name."""
        if accessible.getRole() == self.pyatspi.ROLE_PUSH_BUTTON:
            return "push button"
        return accessible.getRoleName()

    def read(self, accessible):
        role = self.role_name(accessible)
        states = self.states(accessible)
        extents = None
        if "showing" in states and role != "application":
            try:
                box = accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
                extents = (box.x, box.y, box.width, box.height)
            except NotImplementedError:  # an object with no place on the screen
                pass
        text = label = None
        if role in ENTRY_ROLES:
            text = accessible.queryText().getText(0, -1)
            label = self.label(accessible)
        children = []
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is not None:
                children.append(self.read(child))
        return Node(accessible, role, accessible.name or "", states, extents, text, children,
                    label)

    def label(self, accessible):
        """The text of the labels an object is labelled by, as Orca reads them for it: the
        group box around it, which also labels it, left out."""
        labels = []
        for relation in accessible.getRelationSet():
            if relation.getRelationType() != self.pyatspi.RELATION_LABELLED_BY:
                continue
            for index in range(relation.getNTargets()):
                target = relation.getTarget(index)
                if target is not None and target.getRoleName() == "label":
                    labels.append(target.name or "")
        return " ".join(labels)

    def showing_dialogs(self, application):
        """The program's showing dialogs, read without walking the whole window."""
        found = []
        for index in range(application.childCount):
            child = application.getChildAtIndex(index)
            if (child is not None and child.getRoleName() in DIALOG_ROLES
                    and "showing" in self.states(child)):
                found.append(child)
        return found

    def name(self, accessible):
        return accessible.name or ""

    def text(self, accessible):
        return accessible.queryText().getText(0, -1)


# The pupil's run ---------------------------------------------------------------------------

def inside(window, **what):
    """The window's descendants that match, not the window itself, which carries the same name
    as the problems' group box."""
    return [node for child in window.children for node in child.find(**what)]


def centre(node):
    x, y, width, height = node.extents
    return x + width // 2, y + height // 2


def one(nodes, what, tree):
    if len(nodes) != 1:
        raise Failure(f"expected exactly one {what}, found {len(nodes)}: "
                      f"{[(n.role, n.name) for n in nodes]}\n{tree.dump()}")
    return nodes[0]


def after_entry(label, entry):
    return label.extents[0] >= entry.extents[0] + entry.extents[2] - 2


def in_row(label, entry):
    """Whether a label stands on the same line as an entry."""
    _, y, _, height = entry.extents
    _, label_y, _, label_height = label.extents
    return y <= label_y + label_height / 2 <= y + height


class PupilRun:
    def __init__(self, program, plan):
        self.program = program
        self.plan = plan
        self.session = None
        self.app = None
        self.last_tree = None

    def say(self, message):
        elapsed = time.monotonic() - self.started_at
        print(f"[{elapsed:6.2f} s] {message}", flush=True)

    def run(self):
        self.started_at = time.monotonic()
        with DesktopSession(startup_timeout=STEP_TIMEOUT) as session:
            self.session = session
            self.say(f"desktop ready on display {session.display}")
            self.app = session.launch([self.program], PROGRAM_ENV)
            try:
                self.pupil()
            except Exception as failure:  # anything that stops the run, with what was seen
                known = isinstance(failure, (Failure, SessionError))
                raise Failure(self.context(str(failure) if known else repr(failure))) from None
        self.say("desktop closed")

    def context(self, failure):
        parts = [failure]
        if self.last_tree is not None and "\n" not in failure:
            parts.append("the window as last read:\n" + self.last_tree.dump())
        status = self.app.process.poll()
        parts.append("the program is " + ("still running" if status is None
                                          else f"gone with exit status {status}"))
        log = self.app.log().strip()
        parts.append("its output:\n" + (log if log else "(none)"))
        return "\n".join(parts)

    def check_running(self):
        return self.session.check_running(self.app)

    def tree(self):
        self.check_running()
        root = self.reader.read(self.application)
        self.last_tree = root
        return root

    def window(self, tree):
        windows = [child for child in tree.children
                   if child.showing and child.role not in DIALOG_ROLES]
        return one(windows, "showing main window", tree)

    # --- the steps a pupil takes

    def pupil(self):
        self.reader = Reader(self.session)
        self.application = self.reader.application(self.app.process.pid)
        self.say("program is on the accessibility bus")

        wait_for("the window to show its start button",
                 lambda: self.tree().find("push button", START_BUTTON, showing=True), STEP_TIMEOUT)
        before = self.tree()
        self.check_before_start(before)
        self.say("before the start no problem is readable")

        self.press(one(before.find("push button", START_BUTTON), "start button", before))
        problems, entries = self.read_problems()
        self.say("problems: " + "; ".join(f"{n}. {a} : {b}" for n, (a, b) in problems.items()))

        quotients = {}
        for row, (dividend, divisor) in problems.items():
            try:
                quotients[row] = exact_quotient(dividend, divisor)
            except ValueError as error:
                raise Failure(f"row {row} asks for no quotient a pupil could write: {error}")
        self.check_answers_hidden({row: number_text(q) for row, q in quotients.items()})
        typed = self.answer(entries, quotients)
        right_texts = {row: number_text(q) for row, q in quotients.items()}
        right_rows = [row for row in problems if typed[row] == right_texts[row]]
        mark = mark_for(len(right_rows))
        self.say(f"typed {typed}; {len(right_rows)} of them right, so the mark is {mark}")

        tree = self.tree()
        self.press(one(tree.find("push button", DONE_BUTTON, showing=True), "done button", tree))
        dialog, grade = self.check_message_box(mark)
        self.say(f"message box says 'Ваша оценка {mark}', the grade label has no digit yet")

        self.close_message_box(dialog)
        expected_label = GRADE_LABEL + str(mark)
        wait_for(f"the grade label to read {expected_label!r}",
                 lambda: self.reader.name(grade) == expected_label
                 or (None, self.reader.name(grade)), STEP_TIMEOUT)
        self.say(f"box closed, the grade label reads {expected_label!r}")
        self.check_graded_sheet(entries, typed, right_texts)
        self.say("every verdict, quotient and colour is as worked out")

    def check_before_start(self, tree):
        window = self.window(tree)
        # The title is empty; a screen reader names the window by the application.
        if window.name != APPLICATION_NAME:
            raise Failure(f"expected screen readers to name the window {APPLICATION_NAME!r}, "
                          f"they name it {window.name!r}")
        for title in TITLE_TEXTS:
            one(window.find("label", title, showing=True), f"showing label {title!r}", tree)
        start = one(window.find("push button", START_BUTTON), "start button", tree)
        if "enabled" not in start.states:
            raise Failure(f"expected {START_BUTTON!r} to be enabled, its states: {start.states}")
        if window.find(name=DONE_BUTTON, showing=True):
            raise Failure(f"expected no showing {DONE_BUTTON!r} before the start\n{tree.dump()}")
        if inside(window, name=PANEL_TITLE, showing=True):
            raise Failure(f"expected the problems' group box {PANEL_TITLE!r} to be hidden before "
                          f"the start\n{tree.dump()}")

        # The rows are built when the test starts: before that there is no entry to read.
        entries = window.find(ENTRY_ROLES)
        if entries:
            raise Failure(f"expected no entries before the start, saw "
                          f"{sorted(entry.name for entry in entries)}\n{tree.dump()}")
        for node in tree.walk():
            for what, value in (("name", node.name), ("text", node.text)):
                if value and COMMA_DECIMAL.search(value):
                    raise Failure(f"before the start a {node.role}'s {what} shows a decimal "
                                  f"number: {value!r}\n{tree.dump()}")
            if node.role == "label" and BARE_NUMBER.match(node.name):
                raise Failure(f"before the start a label shows the number {node.name!r}\n"
                              f"{tree.dump()}")

    def press(self, button):
        if not button.showing or "enabled" not in button.states:
            raise Failure(f"expected {button.name!r} to be showing and enabled, its states: "
                          f"{sorted(button.states)}")
        self.session.click(*centre(button))

    def read_problems(self):
        """The problems as the entries' names give them, and the entries by row."""
        def all_named():
            found = self.window(self.tree()).find(ENTRY_ROLES)
            labels = [entry.label for entry in found]
            if len(found) == ROWS and all(problem_from_words(label) for label in labels):
                return found
            return None, labels
        found = wait_for(f"{ROWS} entries, each labelled by its problem", all_named,
                         STEP_TIMEOUT)

        problems = {}
        entries = {}
        for entry in found:
            number, dividend, divisor = problem_from_words(entry.label)
            row = int(number)
            if row in problems:
                raise Failure(f"two entries are labelled for row {row}: {entry.label!r}")
            # Its own name is what a reader says for it while it is empty, after the problem.
            if entry.name != ENTRY_NAME:
                raise Failure(f"expected the entry of row {row} to be named {ENTRY_NAME!r}, "
                              f"it is named {entry.name!r}")
            problems[row] = (dividend, divisor)
            entries[row] = entry.accessible
        if sorted(problems) != list(range(1, ROWS + 1)):
            raise Failure(f"expected entries for rows 1 to {ROWS}, saw rows {sorted(problems)}")

        tree = self.tree()
        window = self.window(tree)
        if window.find(name=START_BUTTON, showing=True):
            raise Failure(f"expected {START_BUTTON!r} to be hidden once the test has started")
        one(window.find("push button", DONE_BUTTON, showing=True), "showing done button", tree)
        panel = one(inside(window, name=PANEL_TITLE, showing=True), "showing problems' group box",
                    tree)
        labels = panel.find("label", showing=True)
        for entry in panel.find(ENTRY_ROLES):
            if not entry.showing:
                raise Failure(f"expected the entry {entry.label!r} to be showing")
            row = int(PROBLEM_NAME.match(entry.label).group(1))
            left = sorted((label for label in labels if in_row(label, entry)
                           and label.extents[0] + label.extents[2] <= entry.extents[0] + 2),
                          key=lambda label: label.extents[0])
            shown = " ".join(" ".join(label.name for label in left).split())
            dividend, divisor = problems[row]
            expected = f"{row}. {dividend} : {divisor} ="
            if shown != expected:
                raise Failure(f"expected row {row} to read {expected!r} before its entry, "
                              f"its labels read {shown!r}")
        if len(panel.find(ENTRY_ROLES)) != ROWS:
            raise Failure(f"expected the {ROWS} entries inside the group box {PANEL_TITLE!r}\n"
                          f"{tree.dump()}")
        return dict(sorted(problems.items())), entries

    def check_answers_hidden(self, right_texts):
        """During the test nothing stands after an entry, and no label there holds its answer."""
        tree = self.tree()
        panel = one(inside(self.window(tree), name=PANEL_TITLE, showing=True),
                    "showing problems' group box", tree)
        labels = panel.find("label")
        entries = panel.find(ENTRY_ROLES)
        for entry in entries:
            row = int(PROBLEM_NAME.match(entry.label).group(1))
            # The verdict and answer cells show, empty, from the start: nothing to read there.
            for label in labels:
                if label.showing and label.name and in_row(label, entry) \
                        and after_entry(label, entry):
                    raise Failure(f"during the test row {row} shows {label.name!r} after its "
                                  f"entry")
        # Hidden labels have no place on the screen; the ones of the panel that are not part of
        # a problem's text must not hold any row's answer.
        shown_problem_texts = {label.name for label in labels if label.showing}
        for label in labels:
            if not label.showing and label.name in right_texts.values() \
                    and label.name not in shown_problem_texts:
                rows = [row for row, text in right_texts.items() if text == label.name]
                raise Failure(f"during the test a hidden label already holds {label.name!r}, "
                              f"the answer of row {rows}")

    def answer(self, entries, quotients):
        typed = {}
        for row, letter in zip(sorted(entries), self.plan):
            text = SLIPS[letter][1](quotients[row])
            typed[row] = text
            accessible = entries[row]
            self.session.click(*centre(self.reader.read(accessible)))
            wait_for(f"the entry of row {row} to have the keyboard focus",
                     lambda: "focused" in self.reader.states(accessible)
                     or (None, sorted(self.reader.states(accessible))), STEP_TIMEOUT)
            if letter == "K":
                self.session.xdotool("key", "--delay", "15", *(KEYPAD_KEYS[c] for c in text))
            else:
                self.session.type_text(text)
            wait_for(f"the entry of row {row} to hold {text!r} ({SLIPS[letter][0]})",
                     lambda: self.reader.text(accessible) == text
                     or (None, self.reader.text(accessible)), STEP_TIMEOUT)
        return typed

    def dialogs(self, tree):
        return [child for child in tree.children if child.showing and child.role in DIALOG_ROLES]

    def grade_label(self, tree):
        return one([node for node in self.window(tree).find("label")
                    if node.name.startswith(GRADE_LABEL.split()[0])], "grade label", tree)

    def check_message_box(self, mark):
        wait_for("a message box", lambda: self.check_running()
                 and self.reader.showing_dialogs(self.application), STEP_TIMEOUT)
        tree = self.tree()
        box = one(self.dialogs(tree), "message box", tree)
        texts = [label.name for label in box.find("label") if label.name.strip()]
        expected = f"Ваша оценка {mark}"
        if texts != [expected]:
            raise Failure(f"expected the message box to say only {expected!r}, it says "
                          f"{texts}\n{tree.dump()}")
        buttons = box.find("push button")
        if len(buttons) != 1 or buttons[0].name.replace("&", "") not in OK_BUTTON_NAMES:
            raise Failure(f"expected the message box to have one button OK, it has "
                          f"{[button.name for button in buttons]}")
        label = self.grade_label(tree)
        if label.name != GRADE_LABEL or not label.showing:
            raise Failure(f"expected the grade label to show {GRADE_LABEL!r} while the message "
                          f"box is open, saw {label.name!r} (showing: {label.showing})")
        return box, label.accessible

    def close_message_box(self, box):
        ok = box.find("push button")[0]
        wait_for("the message box's OK button to have the keyboard focus",
                 lambda: "focused" in self.reader.states(ok.accessible)
                 or (None, sorted(self.reader.states(ok.accessible))), STEP_TIMEOUT)
        self.session.press_key("Return")
        wait_for("the message box to close",
                 lambda: self.check_running()
                 and (not self.reader.showing_dialogs(self.application) or (None, "still open")),
                 STEP_TIMEOUT)

    def check_graded_sheet(self, entries, typed, right_texts):
        tree = self.tree()
        window = self.window(tree)
        if window.find(name=DONE_BUTTON, showing=True):
            raise Failure(f"expected {DONE_BUTTON!r} to be hidden once the test is graded")
        panel = one(inside(window, name=PANEL_TITLE, showing=True), "showing problems' group box",
                    tree)
        labels = panel.find("label", showing=True)
        verdicts = {}
        for entry in panel.find(ENTRY_ROLES):
            row = int(PROBLEM_NAME.match(entry.label).group(1))
            if "enabled" in entry.states and "editable" in entry.states:
                raise Failure(f"expected the entry of row {row} to take no more input once "
                              f"graded, its states: {sorted(entry.states)}")
            if entry.text != typed[row]:
                raise Failure(f"expected the entry of row {row} to still hold {typed[row]!r}, "
                              f"it holds {entry.text!r}")
            right = right_texts[row]
            expected_verdict = RIGHT_VERDICT if typed[row] == right else WRONG_VERDICT
            after = [label for label in labels if in_row(label, entry)
                     and after_entry(label, entry)]
            shown = [label.name for label in after]
            verdict = [label for label in after if label.name in (RIGHT_VERDICT, WRONG_VERDICT)]
            others = [label.name for label in after if label not in verdict]
            if len(verdict) != 1 or verdict[0].name != expected_verdict or others != [right]:
                raise Failure(f"row {row} ({entry.label} typed {typed[row]!r}): expected a "
                              f"verdict {expected_verdict!r} and the quotient {right!r} after "
                              f"the entry, saw {shown}")
            verdicts[row] = verdict[0]
        self.check_colours(verdicts)

    def check_colours(self, verdicts):
        def colours():
            screen = self.session.screen()
            seen = {}
            for row, label in verdicts.items():
                green = red = 0
                for r, g, b in screen.pixels(*label.extents):
                    if g - max(r, b) > 50:
                        green += 1
                    elif r - max(g, b) > 50:
                        red += 1
                seen[row] = (label.name, green, red)
            wrong = {row: value for row, value in seen.items()
                     if not ((value[0] == RIGHT_VERDICT and value[1] >= 10 and value[2] == 0)
                             or (value[0] == WRONG_VERDICT and value[2] >= 10 and value[1] == 0))}
            return True if not wrong else (None, wrong)
        wait_for(f"{RIGHT_VERDICT!r} to be drawn in green and {WRONG_VERDICT!r} in red "
                 "(row: verdict, green pixels, red pixels)", colours, STEP_TIMEOUT)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--plan", default=DEFAULT_PLAN,
                        help="one letter a row: " + ", ".join(
                            f"{letter} {what}" for letter, (what, _) in SLIPS.items()))
    arguments = parser.parse_args(argv[1:])
    if len(arguments.plan) != ROWS or set(arguments.plan) - set(SLIPS):
        parser.error(f"the plan needs {ROWS} letters out of {''.join(SLIPS)}")
    run = PupilRun(os.path.abspath(arguments.program), arguments.plan)
    try:
        run.run()
    except (Failure, SessionError) as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    print(f"PASS in {time.monotonic() - run.started_at:.2f} s", flush=True)
    return 0


if __name__ == "__main__":
    in_own_pid_namespace(sys.argv)
    sys.exit(main(sys.argv))
