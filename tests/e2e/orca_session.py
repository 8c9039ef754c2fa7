"""A private desktop with a screen reader: Orca, speaking through speech-dispatcher.

OrcaSession extends DesktopSession with what a blind pupil's desktop has: a window manager
(openbox), speech-dispatcher, whose only output module appends every text it is given to a file
and synthesizes it with espeak-ng into a sound file (no sound card needed), and Orca in Russian,
with its debug log on a pseudo-terminal, so that every utterance is seen at once (Orca buffers
a log file by 8 KiB). Everything lives in the session's directory, with a private HOME.

speech-dispatcher's configuration is Debian's own (/etc/speech-dispatcher/speechd.conf), with
only the output module added: its symbol preprocessing rewrites punctuation before the
synthesizer ("6,3" reaches it as "6 ,3", said «шесть три»), and the speech file holds the texts
as the synthesizer gets them, one line each.

Orca refuses to start while a process named orca runs as the same user, and ends it with
--replace: a session therefore belongs in a PID namespace of its own, which in_own_pid_namespace
(desktop_session.py) makes before anything starts, as for every desktop test.
"""

import json
import os
import pty
import re
import shlex
import subprocess
import threading
import time
import tty

from desktop_session import EVENT_TIMEOUT, DesktopSession, SessionError, wait_for
from desktop_session import in_own_pid_namespace  # noqa: F401 (for the runs)

ORCA_START_TIMEOUT = EVENT_TIMEOUT  # seconds for Orca to say its first words
ORCA_SETTLE = 3.0  # Orca follows new applications only a few seconds after its first words
LOCALE = "ru_RU.UTF-8"
SYSTEM_SPEECHD_CONF = "/etc/speech-dispatcher/speechd.conf"
# The lines of the system's configuration that the session's own replace: where the log goes and
# which module speaks.
REPLACED_SETTINGS = re.compile(r"^\s*(LogDir|LogLevel|AddModule|DefaultModule|DefaultLanguage|"
                               r"AudioOutputMethod|AudioALSADevice)\b")
# "12:00:01.000000 - SPEECH OUTPUT: 'text'{voice}" or "…'text'[{voice}, …]"; a key's echo has a
# blank before the voice.
SPEECH_LINE = re.compile(r"^(?:[\d:.]+ - )?SPEECH OUTPUT: '(.*)' ?(?:[\[{].*)?$")


class Utterance:
    def __init__(self, index, at, text):
        self.index = index
        self.at = at
        self.text = text

    def __repr__(self):
        return repr(self.text)


class OrcaSession(DesktopSession):
    def __init__(self, startup_timeout=EVENT_TIMEOUT, say_all_on_load=True):
        super().__init__(startup_timeout)
        self.say_all_on_load = say_all_on_load  # Orca's reading of a web page as it loads
        self.spoken = []  # Utterances, in the order Orca spoke them
        self.debug_lines = []
        self._lock = threading.Lock()
        self._reader = None
        self._orca = None
        self.locale_env = {}
        self._pty_slave = None

    # Start-up ------------------------------------------------------------------------------

    def _start(self):
        super()._start()
        self.env["GSETTINGS_BACKEND"] = "memory"
        self.locale_env = self._make_locale()
        self._write_settings()
        self.start_openbox()
        self._start_speech_dispatcher()
        self._start_orca()

    def _make_locale(self):
        # Orca's own texts (role names, "табуляция") follow the locale, which this machine may
        # not have generated: build it into the session.
        locales = os.path.join(self.directory, "locale")
        os.makedirs(locales)
        result = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                                 os.path.join(locales, LOCALE)],
                                capture_output=True, text=True, timeout=60)
        if not os.path.isdir(os.path.join(locales, LOCALE)):
            raise SessionError(f"localedef could not build {LOCALE}: {result.stderr.strip()}")
        return {"LOCPATH": locales, "LANG": LOCALE, "LC_ALL": LOCALE, "LANGUAGE": "ru"}

    def _write_settings(self):
        home = self.env["HOME"]
        self.speech_file = os.path.join(self.directory, "spoken.txt")
        modules = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher", "modules")
        os.makedirs(modules)
        wav = os.path.join(self.directory, "last-utterance.wav")
        synth = (f"echo \\'$DATA\\' >> {shlex.quote(self.speech_file)}; "
                 f"espeak-ng -v $VOICE -w {shlex.quote(wav)} \\'$DATA\\'")
        with open(os.path.join(modules, "capture.conf"), "w", encoding="utf-8") as conf:
            conf.write(f'GenericExecuteSynth "{synth}"\n'
                       'GenericLanguage "ru" "ru" "utf-8"\n'
                       'GenericLanguage "en" "en" "utf-8"\n'
                       'AddVoice "ru" "MALE1" "ru"\n'
                       'AddVoice "en" "MALE1" "en"\n')
        try:
            with open(SYSTEM_SPEECHD_CONF, encoding="utf-8") as system:
                system_lines = system.read().splitlines()
        except OSError as error:
            raise SessionError(f"speech-dispatcher's configuration cannot be read: {error}")
        if not any(line.startswith("SymbolsPreproc ") for line in system_lines):
            raise SessionError(f"{SYSTEM_SPEECHD_CONF} has no SymbolsPreproc line: this is not "
                               "speech-dispatcher as Debian configures it")
        with open(os.path.join(modules, "..", "speechd.conf"), "w", encoding="utf-8") as conf:
            conf.write("\n".join(line for line in system_lines
                                 if not REPLACED_SETTINGS.match(line)) + "\n")
            conf.write(f'LogLevel 3\nLogDir "{self.directory}"\n'
                       'AddModule "capture" "sd_generic" "capture.conf"\n'
                       'DefaultModule capture\nDefaultLanguage "ru"\n'
                       # The module must open some sound device: ALSA's null device.
                       'AudioOutputMethod "alsa"\nAudioALSADevice "default"\n')
        with open(os.path.join(home, ".asoundrc"), "w", encoding="utf-8") as conf:
            conf.write("pcm.!default { type null }\n")

        orca = os.path.join(self.env["XDG_DATA_HOME"], "orca")
        os.makedirs(orca)
        general = {
            "enableSpeech": True,
            "speechServerFactory": "orca.speechdispatcherfactory",
            "enableBraille": False,
            "enableSound": False,
            "enableKeyEcho": True,
            "keyboardLayout": 1,  # desktop: flat review on the numeric keypad
            "orcaModifierKeys": ["Insert", "KP_Insert"],
            "firstStart": False,
            "sayAllOnLoad": self.say_all_on_load,
        }
        with open(os.path.join(orca, "user-settings.conf"), "w", encoding="utf-8") as conf:
            json.dump({"general": general, "keybindings": {}, "pronunciations": {},
                       "profiles": {"default": {"profile": ["Default", "default"]}}}, conf,
                      indent=4)

    def _start_speech_dispatcher(self):
        # It exits under a locale the machine has not generated: it runs under C.UTF-8.
        speechd = self._spawn("speech-dispatcher",
                              ["speech-dispatcher", "--run-single", "--timeout", "0"],
                              env=dict(self.env, LANG="C.UTF-8"))
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        wait_for("speech-dispatcher to open its socket",
                 lambda: self._check_alive(speechd) and os.path.exists(socket),
                 self.startup_timeout)

    def _start_orca(self):
        master, slave = pty.openpty()
        tty.setraw(slave)
        # Kept open here: the terminal reads end of file whenever no one holds its other side.
        self._pty_slave = slave
        env = dict(self.env, **self.locale_env)
        self._orca = self._spawn("orca", ["orca", f"--debug-file={os.ttyname(slave)}"], env=env)
        self._reader = threading.Thread(target=self._read_debug_log, args=(master,),
                                        daemon=True)
        self._reader.start()
        try:
            wait_for(f"Orca to say its first words (its log: {self._orca.log_path})",
                     lambda: self._check_alive(self._orca) and len(self.spoken) > 0,
                     ORCA_START_TIMEOUT, interval=0.1)
        except SessionError as error:
            raise SessionError(f"Orca did not start: {error}\nits log:\n{self._orca.log()}"
                               f"\nthe last of its debug log:\n"
                               + "\n".join(self.debug_lines[-30:])) from None
        time.sleep(ORCA_SETTLE)

    def close(self):
        super().close()
        if self._pty_slave is not None:
            os.close(self._pty_slave)
            self._pty_slave = None

    def _read_debug_log(self, master):
        pending = b""
        log_path = os.path.join(self.directory, "orca-debug.log")
        with open(log_path, "wb") as log:
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                log.write(chunk)
                log.flush()
                pending += chunk
                *lines, pending = pending.split(b"\n")
                for raw in lines:
                    self._take(raw.decode("utf-8", errors="replace").rstrip("\r"))

    def _take(self, line):
        with self._lock:
            self.debug_lines.append(line)
            match = SPEECH_LINE.match(line)
            if match:
                self.spoken.append(Utterance(len(self.spoken), time.monotonic(),
                                             match.group(1)))

    # Reading what Orca said -----------------------------------------------------------------

    def mark(self):
        """A place in what Orca said: what it says from now on comes after it."""
        with self._lock:
            return len(self.spoken)

    def said_since(self, mark):
        with self._lock:
            return [u.text for u in self.spoken[mark:]]

    def wait_until_said(self, description, predicate, since, timeout):
        """Waits until predicate(texts said since the mark) holds; returns those texts."""
        def probe():
            self.check_running(self._orca)
            texts = self.said_since(since)
            return texts if predicate(texts) else (None, texts)
        return wait_for(f"Orca to say {description}", probe, timeout, interval=0.05)

    def quiet(self, since, seconds):
        """Waits `seconds`, then returns what was said since the mark."""
        time.sleep(seconds)
        self.check_running(self._orca)
        return self.said_since(since)

    def synthesized_mark(self):
        """A place in what the synthesizer was given: what it gets from now on comes after."""
        return len(self.speech_file_text())

    def synthesized_since(self, mark):
        """The texts the synthesizer was given since the mark, as speech-dispatcher passed them
        on (after its symbol preprocessing)."""
        return self.speech_file_text()[mark:]

    def speech_file_text(self):
        try:
            with open(self.speech_file, encoding="utf-8", errors="replace") as spoken:
                return spoken.read()
        except OSError:
            return ""
