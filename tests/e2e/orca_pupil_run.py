#!/usr/bin/python3
"""What Orca, the screen reader, says through a pupil's run of decimal-division-test.

Starts a private desktop with Orca speaking Russian (see orca_session.py), and works the program
from the keyboard alone, as a blind pupil does, checking what Orca says at each step:

- launch: the window and «Начать»; Enter: the problems panel and the first problem's entry;
- Tab through the rows: every entry read with its problem on its first visit;
- typing: each key echoed; flat review: every row read once, an empty entry as «поле ответа»,
  the time left readable;
- «Готово!»: the mark's box; after it closes: the focus on the grade label, and flat review
  reading every verdict, every correct quotient and «Оценка  : 3», line by line and item by
  item;
- then the window on a scripted clock (scripted_clock_window): «Осталось 5 минут» as the time
  left passes 5:00 and «Осталось 1 минута» as it passes 1:00, nothing in between, the time left
  readable in flat review between the marks and in the last minute with no announcement above
  it, and the time limit grading the test.

    /usr/bin/python3 orca_pupil_run.py PROGRAM SCRIPTED_CLOCK_WINDOW

Exits 0 when Orca said everything expected, 1 with what it said instead. Each run is in a PID
namespace of its own (Orca will not start beside another). Set DDT_E2E_KEEP=1 to keep the
session's directory with Orca's debug log, the speech file and the programs' logs.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import SessionError  # noqa: E402
from orca_session import OrcaSession, in_own_pid_namespace  # noqa: E402
from pupil_run import exact_quotient, mark_for, number_text  # noqa: E402

STEP_TIMEOUT = 120.0  # seconds for Orca to say what one step makes it say
QUIET = 2.5  # seconds of listening for what must not be said


def layout_number(name):
    """A number of the window's layout (ui/window_layout.h), where the program takes it from."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui",
                          "window_layout.h")
    with open(header, encoding="utf-8") as layout:
        found = re.search(rf"\b{name} = (\d+);", layout.read())
    if not found:
        raise RuntimeError(f"no {name} in {header}")
    return int(found.group(1))


# Seconds an announcement stays raised (Announcer::HoldFor).
ANNOUNCEMENT_HOLD = layout_number("AnnouncementHoldMilliseconds") / 1000
ROWS = 10
WINDOW = "Деление десятичных дробей"
ENTRY_NAME = "поле ответа"
ROLE_TEXT = "текст"
GRADE_LABEL = "Оценка  : "
PROBLEM = re.compile(r"^(\d+)\. (\S+) : (\S+) =$")
TIME_LEFT = re.compile(r"^Осталось: \d+:\d\d$")
# Orca names a role as at-spi2-core does, in Russian: the push button is "push button",
# «нажимаемая кнопка», in at-spi2-core 2.46 (Debian 12) and "button", «кнопка», in 2.56
# (Debian 13).
BUTTON_WORDS = {"push button": "нажимаемая кнопка", "button": "кнопка"}
# Rows 1 to 8 right, row 9 wrong, row 10 left empty: the mark is 3.
PLAN = "RRRRRRRRWE"


class Failure(Exception):
    """Orca did not say what a pupil must hear."""


class Wording:
    """What Orca says differently in Orca 43 (Debian 12) and Orca 48 (Debian 13), each exact."""

    def __init__(self, orca_major_version, button):
        from_48 = orca_major_version >= 48
        self.button = button
        # An entry taking the focus: its label (the problem), then its role; Orca 48 says the
        # entry's name between them.
        self.focused_entry = re.compile(r"^(\d+\. \S+ : \S+ =) " +
                                        (ENTRY_NAME + " " if from_48 else "") + ROLE_TEXT + "$")
        # The key echo: what Orca calls the keys the pupil types. Orca 43 names the comma
        # itself; Orca 48 hands speech-dispatcher the character.
        self.key_names = {} if from_48 else {",": "запятая"}
        # A label taking the focus: Orca 43 says its role after its text.
        self.focused_label = "{}" if from_48 else "{} метка"
        self.from_48 = from_48

    def notification(self, text):
        """A notification: Orca 43 says its role and text as one utterance, Orca 48 as two."""
        return ["уведомление", text] if self.from_48 else [f"уведомление {text}"]


SAY = None  # the Wording of the Orca here, from main


def button_word():
    """What Orca calls a push button here, from the name at-spi2-core gives the role."""
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    name = Atspi.role_get_name(Atspi.Role.PUSH_BUTTON)
    if name not in BUTTON_WORDS:
        raise Failure(f"at-spi2-core names the push button role {name!r}: the test knows what "
                      f"Orca calls it only for {sorted(BUTTON_WORDS)}")
    return BUTTON_WORDS[name]


def orca_major_version():
    result = subprocess.run(["orca", "--version"], capture_output=True, text=True, timeout=60,
                            stdin=subprocess.DEVNULL)
    found = re.search(r"\b(\d+)\.\d+", result.stdout)
    if not found:
        raise Failure(f"orca --version names no version: {result.stdout!r} {result.stderr!r}")
    return int(found.group(1))


def plain(text):
    """An utterance without the blank a key echo ends with and the full stop of an object."""
    text = text.strip()
    return text[:-1] if text.endswith(".") and not text.endswith("..") else text


class OrcaPupilRun:
    def __init__(self, program, clock_program):
        self.program = program
        self.clock_program = clock_program
        self.session = None
        self.started_at = time.monotonic()
        self.transcript = []

    def say(self, message):
        print(f"[{time.monotonic() - self.started_at:6.2f} s] {message}", flush=True)

    # Steps ---------------------------------------------------------------------------------

    def step(self, name, action, done, timeout=STEP_TIMEOUT, settle=0.3):
        """Does `action`, waits until what Orca said since satisfies `done` (given the plain
        utterances) and a little longer, so that nothing of this step spills into the next,
        and returns those utterances."""
        mark = self.session.mark()
        if action is not None:
            action()
        try:
            self.session.wait_until_said(name, lambda texts: done([plain(t) for t in texts]),
                                         mark, timeout)
        except SessionError as error:
            raise Failure(f"{name}: {error}") from None
        time.sleep(settle)
        said = [plain(t) for t in self.session.said_since(mark)]
        self.transcript.append((name, said))
        self.say(f"{name}: Orca says {said}")
        return said

    def quiet(self, name, seconds=QUIET):
        mark = self.session.mark()
        said = [plain(t) for t in self.session.quiet(mark, seconds)]
        self.transcript.append((name, said))
        self.say(f"{name}: Orca says {said}")
        return said

    def key(self, *keys):
        return lambda: self.session.xdotool("key", "--clearmodifiers", *keys)

    def launch(self, program, stdin=None):
        env = dict(self.session.locale_env, QT_QPA_PLATFORM="xcb")
        return self.session.launch([program], env, stdin=stdin)

    def review(self, name, until):
        """Reads the window line by line in Orca's flat review, from the top, until a line
        satisfies `until`; returns the lines."""
        lines = []
        first = self.step(f"{name}: flat review, top line", self.key("Insert+KP_Home"),
                          lambda said: len(said) >= 1)
        lines.append(first[-1])
        while not until(lines[-1]):
            if len(lines) > 30:
                raise Failure(f"{name}: flat review never reached the line looked for; it read "
                              f"{lines}")
            said = self.step(f"{name}: flat review, next line", self.key("KP_Page_Up"),
                             lambda said: len(said) >= 1)
            if said[-1] == lines[-1]:
                raise Failure(f"{name}: flat review stopped at {said[-1]!r}; it read {lines}")
            lines.append(said[-1])
        return lines

    # The pupil's run -----------------------------------------------------------------------

    def run(self):
        with OrcaSession() as session:
            self.session = session
            self.say(f"Orca is up: {[plain(t) for t in session.said_since(0)]}")
            self.graded_by_the_pupil()
            self.last_minutes()
            # Orca spoke through speech-dispatcher, not only into its log.
            spoken = session.speech_file_text()
            if "Ваша оценка" not in spoken or ENTRY_NAME not in spoken:
                raise Failure(f"expected speech-dispatcher to have been given what Orca said, "
                              f"its output module wrote {spoken[-2000:]!r}")

    def graded_by_the_pupil(self):
        app = self.launch(self.program)
        said = self.step("launch", None,
                         lambda said: WINDOW in said and f"Начать {SAY.button}" in said)
        self.check_running(app)

        problems = {}
        said = self.step("Enter on «Начать»", self.key("Return"),
                         lambda said: any(SAY.focused_entry.match(s) for s in said))
        expect_in(said, f"{WINDOW} панель", "Enter on «Начать»")
        self.take_problem(said, 1, problems)

        typed = {}
        for row in range(1, ROWS + 1):
            if row > 1:
                # Point of the step: the first visit to every entry is read, not only «табуляция».
                said = self.step(f"Tab to row {row}", self.key("Tab"),
                                 lambda said: any(SAY.focused_entry.match(s) for s in said))
                self.take_problem(said, row, problems)
            typed[row] = self.type_answer(row, problems[row], PLAN[row - 1])

        right = {row: number_text(exact_quotient(*problems[row])) for row in problems}
        right_count = sum(typed[row] == right[row] for row in problems)
        mark = mark_for(right_count)
        self.say(f"problems {problems}; typed {typed}; {right_count} right, so the mark is {mark}")

        # Every row read once: its problem, then what the entry holds, or «поле ответа».
        lines = self.review("before «Готово!»", lambda line: line.startswith(f"{ROWS}. "))
        if not any(TIME_LEFT.match(line) for line in lines):
            raise Failure(f"expected flat review to read the time left, it read {lines}")
        for row, (dividend, divisor) in problems.items():
            expected = f"{row}. {dividend} : {divisor} = {typed[row] or ENTRY_NAME}"
            expect_in(lines, expected, f"flat review of row {row}")

        said = self.step("Tab to «Готово!»", self.key("Tab"),
                         lambda said: f"Готово! {SAY.button}" in said)
        said = self.step("Enter on «Готово!»", self.key("Return"),
                         lambda said: f"OK {SAY.button}" in said)
        expect_in(said, f"тревога Ваша оценка {mark}", "the mark's box")

        # The focus lands on the mark, which Orca reads.
        said = self.step("Enter on OK", self.key("Return"),
                         lambda said: SAY.focused_label.format(f"{GRADE_LABEL}{mark}") in said)

        # Every verdict and every correct quotient is read, and the grade label.
        grade = f"{GRADE_LABEL}{mark}"
        lines = self.review("after the box", lambda line: line == grade)
        for row, (dividend, divisor) in problems.items():
            verdict = "Верно!" if typed[row] == right[row] else "Ошибка!"
            expected = (f"{row}. {dividend} : {divisor} = {typed[row] or ENTRY_NAME} "
                        f"{verdict} {right[row]}")
            expect_in(lines, expected, f"flat review of graded row {row}")

        # Item by item, too: the last row's verdict and correct quotient are objects of their
        # own, which flat review steps onto after the row's first item, its number.
        self.step("flat review, the line above", self.key("KP_Home"),
                  lambda said: len(said) >= 1)
        dividend, divisor = problems[ROWS]
        verdict = "Верно!" if typed[ROWS] == right[ROWS] else "Ошибка!"
        expected = [dividend, ":", divisor, "=", typed[ROWS] or ENTRY_NAME, verdict, right[ROWS]]
        items = [self.step("flat review, next item", self.key("KP_Right"),
                           lambda said: len(said) >= 1)[-1] for _ in expected]
        if items != expected:
            raise Failure(f"expected flat review to step through row {ROWS} as {expected}, it "
                          f"read {items}")
        app.process.terminate()

    def take_problem(self, said, row, problems):
        focused = [s for s in said if SAY.focused_entry.match(s)]
        problem = PROBLEM.match(SAY.focused_entry.match(focused[-1]).group(1))
        if len(focused) != 1 or int(problem.group(1)) != row:
            raise Failure(f"expected Orca to read the entry of row {row} once, it said {said}")
        problems[row] = (problem.group(2), problem.group(3))

    def type_answer(self, row, problem, letter):
        quotient = exact_quotient(*problem)
        text = {"R": lambda: number_text(quotient),
                "W": lambda: number_text(quotient + 1),
                "E": lambda: ""}[letter]()
        if not text:
            return text
        echo = [SAY.key_names.get(character, character) for character in text]
        self.step(f"typing {text!r} in row {row}",
                  lambda: self.session.type_text(text),
                  lambda said: said[-len(echo):] == echo or len(said) > len(echo),
                  settle=0.2)
        said = self.transcript[-1][1]
        if said != echo:
            raise Failure(f"typing {text!r}: expected Orca to echo {echo}, it said {said}")
        return text

    def last_minutes(self):
        """The window on a scripted clock: the time left announced at 5:00 and 1:00 only."""
        app = self.launch(self.clock_program, stdin=subprocess.PIPE)

        def left(seconds):
            return lambda: (app.process.stdin.write(f"left {seconds}\n".encode()),
                            app.process.stdin.flush())

        self.step("launch on the scripted clock", None,
                  lambda said: f"Начать {SAY.button}" in said)
        self.step("Enter on «Начать»", self.key("Return"),
                  lambda said: any(SAY.focused_entry.match(s) for s in said))
        said = self.quiet("the first seconds")
        if said:
            raise Failure(f"expected Orca to say nothing as the seconds pass, it said {said}")

        # Two seconds before each mark, so that the clock passes it as it runs. After the first,
        # quiet until the announcement has been withdrawn (hidden and emptied, Announcer::HoldFor
        # after it showed), which says nothing either; then flat review at a moment between the
        # marks. After the second, flat review at once, while the announcement is still raised.
        marks = ((302, "5:00", "Осталось 5 минут", QUIET + ANNOUNCEMENT_HOLD),
                 (62, "1:00", "Осталось 1 минута", QUIET))
        for seconds, shown, announcement, quiet in marks:
            said = self.step(f"{seconds} s left, then the clock runs",
                             left(seconds), lambda said: bool(said))
            if said != SAY.notification(announcement):
                raise Failure(f"expected Orca to say «уведомление {announcement}» as the time "
                              f"left passes {shown}, it said {said}")
            said = self.quiet(f"the seconds after «{announcement}»", quiet)
            if said:
                raise Failure(f"expected Orca to say nothing after «{announcement}», it said "
                              f"{said}")
            if seconds == 302:
                # 3:18 left: a pupil exploring the window hears the time left, and no mark
                # that has passed.
                left(198)()
                said = self.quiet("the clock set to 3:18")
                if said:
                    raise Failure(f"expected Orca to say nothing as the time left jumps to "
                                  f"3:18, it said {said}")
                self.review_time_left("between the marks", "Осталось: 3:")
                # On to the next row, which ends the review: the next one reads the window
                # afresh.
                self.step("Tab to row 2", self.key("Tab"),
                          lambda said: any(SAY.focused_entry.match(s) for s in said))

        self.review_time_left("the last minute", "Осталось: 0:")

        said = self.step("the time limit", left(2),
                         lambda said: f"OK {SAY.button}" in said)
        expect_in(said, "тревога Ваша оценка 2", "the time limit's box")
        self.step("Enter on OK", self.key("Return"),
                  lambda said: SAY.focused_label.format(f"{GRADE_LABEL}2") in said)
        app.process.terminate()

    def review_time_left(self, name, shown):
        """Flat review from the top down to the time left, which starts with `shown`: no line
        holds an announcement."""
        lines = self.review(name, lambda line: bool(TIME_LEFT.match(line)))
        if not lines[-1].startswith(shown):
            raise Failure(f"{name}: expected flat review to read the time left as {shown}…, it "
                          f"read {lines[-1]!r}")
        stale = [line for line in lines
                 if any(mark in line for mark in ("Осталось 5 минут", "Осталось 1 минута"))]
        if stale:
            raise Failure(f"{name}: expected flat review to read the time left and no "
                          f"announcement, it read {stale} in {lines}")
        self.say(f"{name}: the time left reads {lines[-1]!r}")

    def check_running(self, app):
        try:
            self.session.check_running(app)
        except SessionError as error:
            raise Failure(str(error)) from None


def expect_in(said, expected, what):
    if expected not in said:
        raise Failure(f"{what}: expected Orca to say {expected!r}, it said {said}")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().split("\n\n")[2].strip(), file=sys.stderr)
        return 2
    in_own_pid_namespace(argv)
    return run_and_report(OrcaPupilRun(os.path.abspath(argv[1]), os.path.abspath(argv[2])))


def run_and_report(run):
    """Runs `run` with the words of the Orca here, prints PASS or FAIL and gives the exit code;
    the page's Orca run uses it too."""
    global SAY
    try:
        SAY = Wording(orca_major_version(), button_word())
        run.run()
    except (Failure, SessionError) as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    print(f"PASS in {time.monotonic() - run.started_at:.2f} s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
