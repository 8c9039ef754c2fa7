"""A private desktop for driving a program as a person would.

DesktopSession starts, each in its own process group and in a fresh temporary directory,
an X server (Xvfb, on the first free display it finds), a D-Bus session bus and the AT-SPI
accessibility bus, and then programs inside that desktop. It sends real pointer and key events
through XTEST (xdotool) and reads the screen from Xvfb's frame buffer file. Leaving the session,
also through an exception or a signal, ends every process it started and every process those
left behind.

Run as a script it starts a session, runs one program in it and waits until the program ends,
printing what a second terminal needs to look at the same desktop:

    /usr/bin/python3 desktop_session.py PROGRAM [ARGUMENT...]

A test that starts sessions first calls in_own_pid_namespace, so that nothing it started can
outlive it, even when it is killed (by SIGKILL, or by ctest at its time-out) and has no chance
to end its session itself.
"""

import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
NAMESPACE_MARK = "DDT_E2E_PID_NAMESPACE"
STOP_GRACE = 15.0  # seconds for a run told to stop to end its session before it is killed
# Seconds that any wait for the desktop (the X server, the buses, a window, the pointer) may
# take: far beyond what the slowest, busiest machine needs, for a wait that passes it has found
# a fault and says what it saw last.
EVENT_TIMEOUT = 120.0
SCREEN_SIZE = (1280, 1024)


def in_own_pid_namespace(argv):
    """Runs this script (argv as sys.argv) again as the first process of a PID namespace of its
    own, unless it already is that process, and returns only there; outside it exits with the
    inner run's status.

    When the namespace's first process ends, the kernel ends every other process in it. This
    outer process holds unshare with a parent-death signal, and unshare holds the inner run with
    one (--kill-child): killed in any way, it takes the namespace with it. SIGTERM, SIGINT and
    SIGHUP are passed on to the inner run, which then ends its sessions itself.
    """
    if os.environ.get(NAMESPACE_MARK) == str(os.getpid()):
        return
    unshare = shutil.which("unshare")
    if unshare is None:
        raise SystemExit("FAIL: unshare (util-linux) is missing; a desktop test needs a PID "
                         "namespace of its own")
    command = [unshare, "--pid", "--fork", "--mount-proc", "--kill-child"]
    if os.geteuid() != 0:
        command[1:1] = ["--user", "--map-root-user"]
    probe = subprocess.run([*command, "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        raise SystemExit(f"FAIL: cannot make a PID namespace for the test "
                         f"({' '.join(command)}): {probe.stderr.strip()}")
    libc = ctypes.CDLL(None, use_errno=True)
    parent = os.getpid()

    def die_with_parent():
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        if os.getppid() != parent:  # the parent died before the signal was set
            os._exit(1)

    # With --fork the script is the namespace's first process, and so has the id 1.
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    inner = subprocess.Popen([*command, sys.executable, *argv], env=env,
                             preexec_fn=die_with_parent)
    deadline = []

    def pass_on(number, _frame):
        for pid in _children_of(inner.pid):
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass
        deadline.append(time.monotonic() + STOP_GRACE)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, pass_on)
    while True:
        try:
            status = inner.wait(timeout=0.2)
            break
        except subprocess.TimeoutExpired:
            if deadline and time.monotonic() > deadline[0]:
                inner.kill()  # unshare: --kill-child takes the namespace with it
    if status not in (0, 1):
        print(f"FAIL: the test in its own PID namespace ended with status {status}", flush=True)
    sys.exit(status if status >= 0 else 1)


class SessionError(Exception):
    """Something in the desktop itself did not come up or did not answer in time."""


class ProgramExited(SessionError):
    """A program of the session ended while it was still needed; no use waiting any longer."""


def wait_for(description, probe, timeout, interval=0.05):
    """Calls probe() until it returns something other than None or False, and returns that.

    Gives up after `timeout` seconds with a SessionError that names what was awaited and the last
    thing probe() said: probe may return a (None, last_seen) pair to say what it saw instead.
    Exceptions from probe count as "not yet" until the deadline, and are reported then.
    """
    deadline = time.monotonic() + timeout
    last_seen = None
    while True:
        try:
            result = probe()
            if isinstance(result, tuple) and len(result) == 2 and result[0] is None:
                last_seen = result[1]
            elif result is not None and result is not False:
                return result
        except ProgramExited:
            raise
        except Exception as error:  # the window may be changing under us; try again
            last_seen = f"{type(error).__name__}: {error}"
        if time.monotonic() >= deadline:
            raise SessionError(
                f"waited {timeout:g} s for {description}; last seen: {last_seen!r}")
        time.sleep(interval)


class _Started:
    def __init__(self, name, process, log_path):
        self.name = name
        self.process = process
        self.log_path = log_path

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except OSError:
            return ""


class DesktopSession:
    def __init__(self, startup_timeout=EVENT_TIMEOUT, screen_size=SCREEN_SIZE):
        self.startup_timeout = startup_timeout
        self.screen_size = screen_size
        self.directory = None
        self.display = None
        self.accessibility_bus = None
        self.env = None
        self.started = []
        self._previous_handlers = {}

    # Start-up ------------------------------------------------------------------------------

    def __enter__(self):
        self._become_subreaper()
        self._catch_termination()
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        self.directory = tempfile.mkdtemp(prefix="ddt-e2e-")
        home = os.path.join(self.directory, "home")
        runtime = os.path.join(self.directory, "runtime")
        os.makedirs(home, mode=0o700)
        os.makedirs(runtime, mode=0o700)
        # A small, known environment: nothing from the caller's desktop, scaling or theme
        # settings leaks into the session.
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "LANG": "C.UTF-8",
        }
        self._start_x_server()
        self._start_session_bus()
        self._start_accessibility_bus()

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        try:
            # -noreset: a server that resets when its last client leaves refuses the clients
            # that connect meanwhile, such as a window manager started just after a probe.
            self._spawn("Xvfb", [
                "Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                f"{self.screen_size[0]}x{self.screen_size[1]}x24", "-nolisten", "tcp",
                "-fbdir", self.directory,
            ], pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            text = self._read_line(read_end, "Xvfb to report its display number",
                                   self.started[-1])
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if not text.isdigit():
            raise SessionError(f"Xvfb reported the display {text!r}, not a number")
        self.display = ":" + text
        self.env["DISPLAY"] = self.display

    def _start_session_bus(self):
        socket = os.path.join(self.directory, "session-bus")
        bus = self._spawn("dbus-daemon", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile",
            f"--address=unix:path={socket}", "--print-address",
        ], stdout=subprocess.PIPE)
        address = self._read_line(bus.process.stdout.fileno(),
                                  "dbus-daemon to print its address", bus)
        if not address.startswith("unix:"):
            raise SessionError(f"dbus-daemon printed {address!r}, not an address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        # The launcher owns org.a11y.Bus on the session bus and starts the accessibility bus;
        # that bus starts at-spi2-registryd when the first program or reader asks for it.
        launcher = self._spawn("at-spi-bus-launcher", [
            "/usr/libexec/at-spi-bus-launcher", "--launch-immediately",
        ])
        # Only ask for the address once the name has an owner: asking earlier would make the
        # session bus start a second launcher of its own.
        wait_for("at-spi-bus-launcher to own org.a11y.Bus",
                 lambda: self._check_alive(launcher) and self._bus_call(
                     "org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus") == "boolean true",
                 self.startup_timeout)
        address = self._bus_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        if not address or not address.startswith("unix:"):
            raise SessionError(f"org.a11y.Bus.GetAddress answered {address!r}")
        # Only readers get the address directly. A Qt 6.4 program given AT_SPI_BUS_ADDRESS
        # connects to that bus but never puts its objects there; it has to ask org.a11y.Bus.
        self.accessibility_bus = address

    def _bus_call(self, destination, path, method, *arguments):
        result = subprocess.run(
            ["dbus-send", "--session", f"--dest={destination}", "--print-reply=literal",
             "--reply-timeout=2000", path, method, *arguments],
            env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            return None
        return result.stdout.strip()

    def _read_line(self, fd, description, started):
        deadline = time.monotonic() + self.startup_timeout
        data = b""
        while b"\n" not in data:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise SessionError(f"waited {self.startup_timeout:g} s for {description}; "
                                   f"its log:\n{started.log()}")
            ready, _, _ = select.select([fd], [], [], min(remaining, 0.2))
            if ready:
                chunk = os.read(fd, 4096)
                if not chunk:
                    raise SessionError(f"{started.name} exited while waiting for {description} "
                                       f"(exit status {started.process.poll()}); its log:\n"
                                       f"{started.log()}")
                data += chunk
        return data.split(b"\n", 1)[0].decode().strip()

    @staticmethod
    def _check_alive(started):
        status = started.process.poll()
        if status is not None:
            raise ProgramExited(f"{started.name} exited with status {status}; its log:\n"
                               f"{started.log()}")
        return True

    # Programs ------------------------------------------------------------------------------

    def _spawn(self, name, argv, env=None, pass_fds=(), stdout=None, stdin=None):
        log_path = os.path.join(self.directory, f"{len(self.started):02d}-{name}.log")
        with open(log_path, "wb") as log:
            try:
                process = subprocess.Popen(
                    argv, env=env or self.env,
                    stdin=stdin if stdin is not None else subprocess.DEVNULL,
                    stdout=stdout if stdout is not None else log, stderr=log,
                    pass_fds=pass_fds, start_new_session=True)
            except OSError as error:
                raise SessionError(f"cannot start {argv[0]}: {error}; scripts/test installs "
                                   "what the session needs") from None
        started = _Started(name, process, log_path)
        self.started.append(started)
        return started

    def launch(self, argv, extra_env=None, stdin=None):
        """Starts a program in the session; returns its handle (.process, .log())."""
        env = dict(self.env)
        env.update(extra_env or {})
        return self._spawn(os.path.basename(argv[0]), list(argv), env=env, stdin=stdin)

    def check_running(self, started):
        return self._check_alive(started)

    def start_openbox(self, timeout=None):
        """Starts openbox and returns its handle once its event loop runs.

        Openbox claims the screen early in its start-up, and a request that reaches it before
        its loop runs (a window being mapped) may be read into its own queue, which the loop
        does not look at until the next event: the window then stays unmanaged. So it is asked,
        again at each try, to switch to the second desktop and back; its answer to the first
        also means that it has handled all that came before.
        """
        timeout = timeout or self.startup_timeout
        openbox = self._spawn("openbox", ["openbox", "--sm-disable"])

        def on_desktop(number):
            self._check_alive(openbox)
            self.xdotool("set_desktop", str(number))
            current = self.xdotool("get_desktop").strip()
            return current == str(number) or (None, f"on desktop {current}")

        for number in (1, 0):
            wait_for(f"openbox to switch to desktop {number + 1}",
                     lambda number=number: on_desktop(number), timeout, interval=0.2)
        return openbox

    # Input and screen ----------------------------------------------------------------------

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                                text=True, timeout=EVENT_TIMEOUT)
        if result.returncode != 0:
            raise SessionError(f"xdotool {' '.join(arguments)} failed with status "
                               f"{result.returncode}: {result.stderr.strip()}")
        return result.stdout

    def pointer(self):
        fields = dict(part.split(":", 1) for part in self.xdotool("getmouselocation").split())
        return int(fields["x"]), int(fields["y"])

    def click(self, x, y):
        """Moves the pointer to (x, y), waits until the server has it there, and clicks."""
        self.xdotool("mousemove", str(x), str(y))
        wait_for(f"the pointer to reach ({x}, {y})",
                 lambda: self.pointer() == (x, y) or (None, self.pointer()), EVENT_TIMEOUT)
        self.xdotool("click", "1")

    def type_text(self, text):
        if text:
            self.xdotool("type", "--delay", "15", "--", text)

    def press_key(self, key):
        self.xdotool("key", "--clearmodifiers", key)

    def screen(self):
        """The screen as it is now: a Screenshot read from Xvfb's frame buffer file."""
        with open(os.path.join(self.directory, "Xvfb_screen0"), "rb") as frame:
            return Screenshot(frame.read())

    # Shutdown ------------------------------------------------------------------------------

    def close(self):
        for started in reversed(self.started):
            _end_group(started.process)
        self.started = []
        _end_descendants()
        if self.directory and not os.environ.get("DDT_E2E_KEEP"):
            shutil.rmtree(self.directory, ignore_errors=True)
        for number, handler in self._previous_handlers.items():
            signal.signal(number, handler)
        self._previous_handlers = {}

    @staticmethod
    def _become_subreaper():
        # Whatever the started programs leave behind (the accessibility bus, the registry)
        # becomes our child instead of init's, so that close() can find and end it.
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        except (OSError, AttributeError):
            pass

    def _catch_termination(self):
        def stop(number, _frame):
            raise SystemExit(f"stopped by signal {number}")

        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            self._previous_handlers[number] = signal.signal(number, stop)


def _end_group(process, grace=3.0):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    # The leader may be gone while others of its group are not.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        pass


def _children_of(pid):
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            children.append(int(entry))
    return children


def _descendants():
    found, pending = [], [os.getpid()]
    while pending:
        for child in _children_of(pending.pop()):
            found.append(child)
            pending.append(child)
    return found


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def _end_descendants(grace=3.0):
    """Ends every process still below this one, each by its id, then reaps them."""
    for number in (signal.SIGTERM, signal.SIGKILL):
        remaining = _descendants()
        for pid in remaining:
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while remaining and time.monotonic() < deadline:
            _reap()
            remaining = [pid for pid in remaining if _is_alive(pid)]
            time.sleep(0.05)
        if not remaining:
            break
    _reap()


def _is_alive(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False


class Screenshot:
    """One XWD image of the whole screen, as Xvfb keeps it in its frame buffer file."""

    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        (header_size, version, _format, _depth, self.width, self.height, _xoffset, byte_order,
         _unit, _bit_order, _pad, bits_per_pixel, self.bytes_per_line, _visual, red_mask,
         green_mask, blue_mask, _bits_per_rgb, _map_entries, colours) = header[:20]
        if version != 7 or bits_per_pixel != 32:
            raise SessionError(f"unexpected frame buffer: XWD version {version}, "
                               f"{bits_per_pixel} bits per pixel")
        self.offset = header_size + 12 * colours
        self.data = data
        self.order = "<" if byte_order == 0 else ">"
        self.masks = [(mask, (mask & -mask).bit_length() - 1)
                      for mask in (red_mask, green_mask, blue_mask)]

    def pixel(self, x, y):
        start = self.offset + y * self.bytes_per_line + 4 * x
        (value,) = struct.unpack(self.order + "I", self.data[start:start + 4])
        return tuple((value & mask) >> shift for mask, shift in self.masks)

    def pixels(self, x, y, width, height):
        for row in range(max(0, y), min(self.height, y + height)):
            for column in range(max(0, x), min(self.width, x + width)):
                yield self.pixel(column, row)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    in_own_pid_namespace(argv)
    with DesktopSession() as session:
        program = session.launch(argv[1:], {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            print(f"export {name}={session.env[name]}", flush=True)
        print(f"# readers may also use AT_SPI_BUS_ADDRESS={session.accessibility_bus}", flush=True)
        print(f"# logs in {session.directory}", flush=True)
        return program.process.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
