#!/usr/bin/python3
"""What Orca, the screen reader, says through a pupil's run of the web page in Chromium.

The page is served on the loopback and opened in Chromium, a real window on the private desktop
of orca_session.py, which gives its accessibility tree to AT-SPI
(--force-renderer-accessibility). Orca and Chromium are left at their defaults: Orca reads the
page through as it loads (say all), and Chromium throttles what it throttles. The pupil works
the page from the keyboard alone, and at each step Orca must say:

- load: the page's name and, in its reading of the page, the instructions, ending on «Начать»
  as a button; Tab (onto «Начать», where Orca already is): the key alone, or the button;
  Enter on it: row 1's text box with its problem;
- Tab through the rows: every text box with its problem in words, once, which reaches the
  synthesizer whole through speech-dispatcher as Debian configures it; typing: each key;
- the title's «№» read as «номер»;
- Tab: «Готово!»; Enter on it: the mark's box with its text, then its OK; Enter on OK: the
  mark on the window, once; after the pause a pupil makes there, Up, line by line: every row
  with what was typed, its verdict and its correct quotient;
- a reload (a new test), Tab, Enter, and the clock moved from outside the page (through
  Chromium's DevTools port, tests/web/orca_clock.mjs; the page itself has no hook): «Осталось 5
  минут» as the time left passes 5:00, «Осталось 1 минута» as it passes 1:00, nothing else.

    /usr/bin/python3 orca_page_run.py SITE_DIR

Exits 0 when Orca said everything expected, 1 with what it said instead. DDT_E2E_KEEP=1 keeps
the session's directory (Orca's debug log, Chromium's profile and log).
"""

import json
import os
import re
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import orca_pupil_run  # noqa: E402
from orca_pupil_run import (PLAN, PUPIL_PAUSE, ROWS, Failure, OrcaPupilRun,  # noqa: E402
                            TITLE_SPOKEN, expect_mark_once, expect_title_spoken,
                            problem_in_words)
from orca_session import OrcaSession, in_own_pid_namespace  # noqa: E402
from pupil_run import exact_quotient, mark_for, number_text  # noqa: E402

WEB_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web")
SERVER = os.path.join(WEB_TESTS, "serve.mjs")
# Moves the page's clock from outside it, through the browser's DevTools port.
CLOCK = os.path.join(WEB_TESTS, "orca_clock.mjs")
PAGE_NAME = "Деление десятичных дробей"
INSTRUCTIONS = ["Задание: выполните действия за 10 минут",
                "введите правильный ответ с клавиатуры в поле рядом с примером.",
                "чтоб начать тест нажмите кнопку начать, по окончанию нажмите кнопку готово"]
# Chromium's text box, as Orca names its role.
FOCUSED_BOX = re.compile(r"^(\d+\. .+?) запись$")
# Orca's reading of the page as it loads, in its debug log.
SAY_ALL_LINE = re.compile(r"^(?:[\d:.]+ - )?WEB SAY ALL: (.*)$")
LOAD_TIMEOUT = 60.0  # seconds for the page to load and Orca to read it through


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class OrcaPageRun(OrcaPupilRun):
    def __init__(self, site):
        super().__init__(None, None)
        self.site = site
        self.spoken_problems = {}  # per row, its problem as Orca read it, in words

    def open_page(self):
        port = free_port()
        server = self.session.launch(["node", SERVER, self.site, str(port)])
        deadline = time.monotonic() + 10
        while True:
            with socket.socket() as probe:
                if probe.connect_ex(("127.0.0.1", port)) == 0:
                    break
            if time.monotonic() > deadline or not self.session.check_running(server):
                raise Failure(f"the page's server did not start: {server.log()}")
            time.sleep(0.1)
        profile = os.path.join(self.session.directory, "chromium")
        os.makedirs(os.path.join(profile, "Default"))
        # Chromium's interface is in English only: it would offer to translate the page.
        with open(os.path.join(profile, "Default", "Preferences"), "w", encoding="utf-8") as f:
            json.dump({"translate": {"enabled": False},
                       "intl": {"accept_languages": "ru,en"}}, f)
        browser = self.session.launch(
            ["chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
             f"--user-data-dir={profile}", "--disable-gpu", "--password-store=basic",
             "--disable-component-update", "--disable-sync",
             "--force-renderer-accessibility", "--lang=ru", "--window-size=900,700",
             "--remote-debugging-port=0", f"http://127.0.0.1:{port}/"], self.session.locale_env)
        active_port = os.path.join(profile, "DevToolsActivePort")
        self.wait_until("Chromium's DevTools port", lambda: os.path.exists(active_port) and
                        open(active_port, encoding="utf-8").readline().strip(), 30, browser)
        with open(active_port, encoding="utf-8") as f:
            devtools = f.readline().strip()
        self.clock = self.session.launch(["node", CLOCK, devtools, f"http://127.0.0.1:{port}/"],
                                         stdin=subprocess.PIPE)
        self.clock_said = 0
        self.clock_answer("ready")
        return browser

    def wait_until(self, what, probe, timeout, started):
        deadline = time.monotonic() + timeout
        while not probe():
            if time.monotonic() > deadline or not self.session.check_running(started):
                raise Failure(f"{what} did not come within {timeout} s: {started.log()[-2000:]}")
            time.sleep(0.1)

    def clock_answer(self, expected):
        def answered():
            lines = self.clock.log().splitlines()
            return len([l for l in lines if l in ("ready", "moved") or l.startswith("error")]) \
                > self.clock_said
        self.wait_until(f"the clock's {expected!r}", answered, 30, self.clock)
        answers = [l for l in self.clock.log().splitlines()
                   if l in ("ready", "moved") or l.startswith("error")]
        answer = answers[self.clock_said]
        self.clock_said += 1
        if answer != expected:
            raise Failure(f"the page's clock: {answer}")

    def time_left(self, seconds):
        def move():
            self.clock.process.stdin.write(f"left {seconds}\n".encode())
            self.clock.process.stdin.flush()
            self.clock_answer("moved")
        return move

    def read_through(self, since):
        """What Orca's say all has read since a line of its debug log."""
        with self.session._lock:
            lines = self.session.debug_lines[since:]
        return [m.group(1).strip() for m in map(SAY_ALL_LINE.match, lines) if m]

    def debug_mark(self):
        with self.session._lock:
            return len(self.session.debug_lines)

    def take_problem(self, said, row, problems):
        focused = [s for s in said if FOCUSED_BOX.match(s)]
        if len(focused) != 1:
            raise Failure(f"expected Orca to read the text box of row {row} once, it said {said}")
        spoken = FOCUSED_BOX.match(focused[0]).group(1)
        problems[row] = problem_in_words(spoken, row, said, self.synthesized(row, spoken))
        self.spoken_problems[row] = spoken

    def wait_for_reading(self, name, since, done, timeout):
        deadline = time.monotonic() + timeout
        while True:
            read = self.read_through(since)
            said = [orca_pupil_run.plain(t) for t in self.session.said_since(0)]
            if done(read, said):
                return read
            if time.monotonic() > deadline:
                raise Failure(f"{name}: Orca's say all read {read}; it said {said[-20:]}")
            time.sleep(0.1)

    def run(self):
        with OrcaSession() as session:
            self.session = session
            self.say(f"Orca is up: {session.said_since(0)}")
            since = self.debug_mark()
            said_mark = session.mark()
            synthesized_mark = session.synthesized_mark()
            browser = self.open_page()
            read = self.wait_for_reading(
                "load", since,
                lambda read, said: all(any(i in r for r in read) for i in INSTRUCTIONS) and
                any("Начать" in r for r in read) and
                any(s.startswith("Завершение загрузки") for s in said[said_mark:]),
                LOAD_TIMEOUT)
            self.say(f"load: Orca read the page through: {read}")
            said = [orca_pupil_run.plain(t) for t in session.said_since(said_mark)]
            self.say(f"load: Orca said {said}")
            if not any(PAGE_NAME in s for s in said + read):
                raise Failure(f"load: expected Orca to name the page, it said {said}")
            expect_title_spoken(self.wait_synthesized(synthesized_mark, TITLE_SPOKEN))
            self.check_running(browser)

            # Orca's say all ends on «Начать», where its place then is: the Tab that gives the
            # button the focus brings Orca nothing new, so it says the key alone.
            if not read or not read[-1].startswith("[push button | Начать]"):
                raise Failure(f"load: expected Orca's say all to end on «Начать», it read {read}")
            button = f"Начать {orca_pupil_run.SAY.button}"
            said = self.step("Tab to «Начать»", self.key("Tab"),
                             lambda said: button in said or said == ["табуляция"], settle=1.5)
            if said not in (["табуляция"], ["табуляция", button], [button]):
                raise Failure(f"Tab to «Начать»: expected «табуляция» or «{button}», Orca said "
                              f"{said}")
            problems = {}
            said = self.step("Enter on «Начать»", self.key("Return"),
                             lambda said: any(FOCUSED_BOX.match(s) for s in said))
            self.take_problem(said, 1, problems)
            typed = {}
            for row in range(1, ROWS + 1):
                if row > 1:
                    said = self.step(f"Tab to row {row}", self.key("Tab"),
                                     lambda said: any(FOCUSED_BOX.match(s) for s in said))
                    self.take_problem(said, row, problems)
                typed[row] = self.type_answer(row, problems[row], PLAN[row - 1])
            right = {row: number_text(exact_quotient(*problems[row])) for row in problems}
            mark = mark_for(sum(typed[row] == right[row] for row in problems))
            self.say(f"problems {problems}; typed {typed}; the mark is {mark}")

            self.step("Tab to «Готово!»", self.key("Tab"),
                      lambda said: f"Готово! {orca_pupil_run.SAY.button}" in said)
            said = self.step("Enter on «Готово!»", self.key("Return"),
                             lambda said: f"OK {orca_pupil_run.SAY.button}" in said)
            if not any(s.startswith(f"Ваша оценка {mark}") for s in said):
                raise Failure(f"the mark's box: expected Orca to say «Ваша оценка {mark}», it said {said}")
            # The focus lands on the grade label, which Orca reads once (spaces run together).
            said = self.step("Enter on OK", self.key("Return"),
                             lambda said: any(f"Оценка : {mark}" in s for s in said), settle=1.0)
            expect_mark_once(said, mark)
            # The pupil listens a while: the box has left the page before the first Up.
            said = self.quiet("the pause after the mark", PUPIL_PAUSE)
            if said:
                raise Failure(f"expected Orca to say nothing more after the mark, it said "
                              f"{said}")
            self.verdicts(problems, typed, right)
            self.check_running(browser)
            self.time_marks()
            self.check_running(browser)
            self.check_running(self.clock)

    def verdicts(self, problems, typed, right):
        """From the mark, line by line upwards (browse mode's Up): every row with its problem
        in words (once: the cells that show its digits are not read), its verdict and its
        correct quotient, the last row first."""
        for row in range(ROWS, 0, -1):
            said = self.step(f"Up to row {row}", self.key("Up"), lambda said: len(said) >= 1)
            verdict = "Верно!" if typed[row] == right[row] else "Ошибка!"
            line = " ".join(said)
            if ":" in said or line.count(" разделить на ") != 1:
                raise Failure(f"Up to row {row}: expected Orca to read the problem once, in "
                              f"words, it said {said}")
            expected = [self.spoken_problems[row], verdict, right[row]]
            if typed[row]:
                expected.insert(1, typed[row])
            at = 0
            for part in expected:
                found = line.find(part, at)
                if found < 0:
                    raise Failure(f"Up to row {row}: expected Orca to read {expected} in order, "
                                  f"it said {said}")
                at = found + len(part)

    def time_marks(self):
        """A new test after a reload, on a clock moved from outside the page: «Осталось 5
        минут» as the time left passes 5:00 and «Осталось 1 минута» as it passes 1:00, then
        nothing."""
        since = self.debug_mark()
        said_mark = self.session.mark()
        self.key("F5")()
        self.wait_for_reading(
            "reload", since,
            lambda read, said: any("Начать" in r for r in read) and
            any(s.startswith("Завершение загрузки") for s in said[said_mark:]), LOAD_TIMEOUT)
        button = f"Начать {orca_pupil_run.SAY.button}"
        self.step("reload, Tab to «Начать»", self.key("Tab"),
                  lambda said: button in said or said == ["табуляция"], settle=1.5)
        self.step("reload, Enter on «Начать»", self.key("Return"),
                  lambda said: any(FOCUSED_BOX.match(s) for s in said))
        said = self.quiet("the first seconds")
        if said:
            raise Failure(f"expected Orca to say nothing as the seconds pass, it said {said}")
        # Two seconds before each mark, so that the clock passes it as it runs.
        for seconds, announcement in ((302, "Осталось 5 минут"), (62, "Осталось 1 минута")):
            said = self.step(f"{seconds} s left, then the clock runs", self.time_left(seconds),
                             lambda said: bool(said), timeout=20)
            if said != [announcement]:
                raise Failure(f"expected Orca to say «{announcement}», it said {said}")
            said = self.quiet(f"the seconds after «{announcement}»", 7.0)
            if said:
                raise Failure(f"expected Orca to say nothing after «{announcement}», it said "
                              f"{said}")

    def check_running(self, started):
        if not self.session.check_running(started):
            raise Failure(f"{started.name} ended: {started.log()}")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().split("\n\n")[2].strip(), file=sys.stderr)
        return 2
    in_own_pid_namespace(argv)
    return orca_pupil_run.run_and_report(OrcaPageRun(os.path.abspath(argv[1])))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
