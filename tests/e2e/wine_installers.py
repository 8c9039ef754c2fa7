#!/usr/bin/python3
"""The Windows packages installed, upgraded and removed as a school's IT admin would, each in a
fresh Wine prefix, with what they leave in the prefix's file system and registry:

    wine_installers.py msi PACKAGE.msi LATER.msi PREFIX [--pupil-run SCRIPT --screenshots DIR]
    wine_installers.py nsis SETUP.exe MODE PREFIX [--pupil-run SCRIPT --screenshots DIR]

msi: `msiexec /i PACKAGE /qn` installs for all users under Program Files with a Start-menu
entry and an entry under Settings → Apps (name in Cyrillic, version, publisher, size); LATER, the
same program as a later version, replaces it in place (one entry, the new version); `msiexec /x
LATER /qn` removes it.
nsis: `SETUP /S /AllUsers` (MODE all) or `SETUP /S /CurrentUser` (MODE user) installs; the
current user's install writes nothing for the whole machine (no file outside the user's folders,
nothing in HKLM); the entry's QuietUninstallString removes it.

After removal nothing of the program is left: the prefix's files and registry are compared with
a snapshot taken before the install. With --pupil-run the installed program runs a pupil's run.
Wine's settings (WINEPREFIX is PREFIX, DISPLAY …) come from the environment. Prints what each
step added to the prefix, exits 0 when every step did what it must, 1 with the first fault.
"""

import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

NAME = "Деление десятичных дробей"
PROGRAM = "decimal-division-test.exe"
PUBLISHER = "The decimal-division-test developers"
UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
NSIS_KEY = UNINSTALL + "\\decimal-division-test"
# What Wine itself writes while any program runs (its font cache, the window positions of the
# Explorer shell …), not the packages.
WINE_OWN_KEYS = (
    "Software\\Wine\\Fonts",
    "Software\\Wine\\Explorer",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "System\\CurrentControlSet\\Control\\DeviceClasses",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts",
    # The display driver's date, which Wine's display driver writes when it starts.
    "System\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}",
)


class CheckError(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckError(message)


# --- the prefix's registry, read from Wine's own files -----------------------------------------


def decode(text):
    """A string of Wine's .reg files: backslash escapes and \\xHHHH for what is not ASCII."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = text[i + 1]
        if n == "x":
            m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2 :])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
            continue
        out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
        i += 2
    return "".join(out)


def parse_value(raw):
    if raw.startswith('"'):
        return decode(raw[1:-1])
    m = re.match(r"str\(\d+\):\"(.*)\"$", raw)
    if m:
        return decode(m.group(1))
    if raw.startswith("dword:"):
        return int(raw[6:], 16)
    return raw


def read_hive(path):
    """{key: {value name: value}}, keys and names as Windows shows them ('' the default)."""
    keys, key, pending = {}, None, ""
    for line in path.read_text("utf-8", "replace").splitlines():
        if pending:
            line, pending = pending + line.strip(), ""
        if line.endswith("\\") and not line.startswith("["):
            pending = line[:-1]
            continue
        if line.startswith("["):
            key = decode(line[1 : line.rindex("]")])
            keys[key] = {}
        elif key is not None and (line.startswith('"') or line.startswith("@")):
            if line.startswith("@="):
                name, raw = "", line[2:]
            else:
                m = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
                name, raw = decode(m.group(1)), m.group(2)
            keys[key][name] = parse_value(raw)
    return keys


class Prefix:
    def __init__(self, path):
        self.path = Path(path)
        self.drive = self.path / "drive_c"

    def env(self):
        return dict(os.environ, WINEPREFIX=str(self.path))

    def wine(self, *args, timeout=300):
        result = subprocess.run(
            ["wine", *args],
            env=self.env(),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=timeout,
        )
        self.settle()
        return result.returncode

    def settle(self):
        """Waits for Wine to end, which writes the registry to its files."""
        subprocess.run(["wineserver", "--wait"], env=self.env(), timeout=300)

    def machine(self):
        return read_hive(self.path / "system.reg")

    def user(self):
        return read_hive(self.path / "user.reg")

    def windows_path(self, path):
        return "C:\\" + str(Path(path).relative_to(self.drive)).replace("/", "\\")

    def unix_path(self, windows):
        expect(windows[:3].upper() == "C:\\", f"{windows} is not on drive C:")
        return self.drive / windows[3:].replace("\\", "/")

    def snapshot(self):
        files = {
            str(p.relative_to(self.drive)) + ("/" if p.is_dir() and not p.is_symlink() else "")
            for p in self.drive.rglob("*")
        }
        registry = {}
        for hive, keys in (("HKLM", self.machine()), ("HKCU", self.user())):
            for key, values in keys.items():
                registry[f"{hive}\\{key}"] = values
        return files, registry


def own_key(key):
    bare = key.split("\\", 1)[1]
    return any(bare == k or bare.startswith(k + "\\") for k in WINE_OWN_KEYS)


def added(before, after):
    """What after has that before had not: files, registry keys, values."""
    files = sorted(after[0] - before[0])
    keys, values = [], []
    for key, vals in after[1].items():
        if own_key(key):
            continue
        if key not in before[1]:
            keys.append(key)
            continue
        for name, value in vals.items():
            if name not in before[1][key] or before[1][key][name] != value:
                values.append(f"{key} [{name or '@'}] = {value!r}")
    return files, sorted(keys), sorted(values)


def report(step, before, after):
    files, keys, values = added(before, after)
    print(f"--- {step}: {len(files)} files or folders, {len(keys)} registry keys and "
          f"{len(values)} values added or changed")
    for line in files + keys + values:
        print(f"    {line}")
    gone = sorted(before[0] - after[0]) + sorted(k for k in before[1] if k not in after[1])
    if gone:
        print(f"    and {len(gone)} files, folders or keys taken away:")
        for line in gone:
            print(f"      {line}")
    return files, keys, values


# Windows Installer's own folder and keys, which its first install makes and which stay, empty,
# as on every Windows.
INSTALLER_OWN = (
    "HKLM\\Software\\Classes\\Installer\\",
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\",
)


def expect_nothing_left(before, after, what):
    files, keys, values = report(f"after {what}", before, after)
    installer_own = [
        k for k in keys if (k + "\\").startswith(INSTALLER_OWN) and not after[1][k]
    ] + [f for f in files if f == "windows/Installer/"]
    if installer_own:
        print(f"    of these, Windows Installer's own, empty: {', '.join(installer_own)}")
    left = [x for x in files + keys + values if x not in installer_own]
    expect(not left, f"{what} left behind: {left[:5]}")


def installed_size_kb(folder):
    return sum(p.stat().st_size for p in folder.rglob("*") if p.is_file()) // 1024


def check_entry(entry, version, folder, what):
    expect(entry is not None, f"{what}: no entry under Settings → Apps")
    expect(entry.get("DisplayName") == NAME, f"{what}: the entry's name is {entry.get('DisplayName')!r}")
    expect(entry.get("DisplayVersion") == version,
           f"{what}: the entry's version is {entry.get('DisplayVersion')!r}, not {version}")
    expect(entry.get("Publisher") == PUBLISHER, f"{what}: the entry's publisher is {entry.get('Publisher')!r}")
    location = entry.get("InstallLocation", "").rstrip("\\")
    expect(location and Path(str(location)) and location.lower() == folder.lower(),
           f"{what}: the entry's folder is {location!r}, not {folder!r}")


def check_installed(prefix, folder_windows, link, pupil_run, screenshots, what):
    folder = prefix.unix_path(folder_windows)
    expect((folder / PROGRAM).is_file(), f"{what}: no {PROGRAM} in {folder}")
    expect(link.is_file(), f"{what}: no Start-menu entry {link}")
    if pupil_run:
        command = ["/usr/bin/python3", pupil_run, str(folder / PROGRAM)]
        if screenshots:
            command += ["--screenshots", screenshots]
        result = subprocess.run(command, env=prefix.env(), timeout=300)
        expect(result.returncode == 0, f"{what}: the installed program failed its run")
    return folder


def entries_named(keys):
    return {k: v for k, v in keys.items() if k.startswith(UNINSTALL + "\\") and v.get("DisplayName") == NAME}


# --- the MSI ---------------------------------------------------------------------------------


def check_msi(prefix, package, later, args):
    before = prefix.snapshot()
    code = prefix.wine("msiexec", "/i", prefix_path(package), "/qn")
    expect(code == 0, f"msiexec /i … /qn ended with {code}")
    after_install = prefix.snapshot()
    report("msiexec /i (silent)", before, after_install)

    machine = prefix.machine()
    entries = entries_named(machine)
    expect(len(entries) == 1, f"after the install {len(entries)} entries named {NAME!r}")
    (key, entry), = entries.items()
    version = msi_version(package)
    folder = f"C:\\Program Files\\{NAME}"
    check_entry(entry, version, folder, "the MSI")
    # The size in kilobytes: Windows Installer works it out from the package's costs and writes
    # it as EstimatedSize; the package also states it (ARPSIZE), which Wine writes as Size.
    size = installed_size_kb(prefix.unix_path(folder))
    stated = entry.get("EstimatedSize") or int(entry.get("Size") or 0)
    expect(abs(stated - size) <= size // 10, f"the MSI states {stated} KB, the files take {size} KB")
    print(f"entry {key}: {entry.get('DisplayName')} {entry.get('DisplayVersion')}, "
          f"{entry.get('Publisher')}, EstimatedSize {entry.get('EstimatedSize')}, Size "
          f"{entry.get('Size')!r}, InstallLocation {entry.get('InstallLocation')!r}")
    # ProgramMenuFolder: on Windows, with ALLUSERS=1, the Start menu of all users; Wine's Windows
    # Installer resolves it to the installing user's whatever ALLUSERS says.
    link = start_menu_link(prefix, machine_wide=True)
    if not link.exists():
        link = start_menu_link(prefix, machine_wide=False)
    check_installed(prefix, folder, link, args.pupil_run, args.screenshots, "the MSI")

    # A later version over it: the same entry's place, one entry, the new version.
    later_version = msi_version(later)
    code = prefix.wine("msiexec", "/i", prefix_path(later), "/qn")
    expect(code == 0, f"msiexec /i of the later version ended with {code}")
    after_upgrade = prefix.snapshot()
    report(f"msiexec /i of {later_version} over {version}", after_install, after_upgrade)
    entries = entries_named(prefix.machine())
    expect(len(entries) == 1, f"after the upgrade {len(entries)} entries named {NAME!r}")
    (new_key, new_entry), = entries.items()
    expect(new_key != key, "the upgrade kept the earlier product's entry")
    check_entry(new_entry, later_version, folder, "the upgraded MSI")
    check_installed(prefix, folder, link, None, None, "the upgraded MSI")
    # Windows Installer keeps a copy of the installed package in C:\windows\Installer.
    beside = [f for f in after_upgrade[0] - after_install[0] if not f.startswith("windows/Installer/")]
    expect(not beside, f"the upgrade added files beside the earlier ones: {beside[:3]}")

    code = prefix.wine("msiexec", "/x", prefix_path(later), "/qn")
    expect(code == 0, f"msiexec /x … /qn ended with {code}")
    expect_nothing_left(before, prefix.snapshot(), "msiexec /x (silent)")


def msi_version(package):
    out = subprocess.run(["msiinfo", "export", str(package), "Property"], capture_output=True,
                         text=True, check=True).stdout
    return re.search(r"^ProductVersion\t(.*)$", out, re.M).group(1).strip()


def prefix_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def start_menu_link(prefix, machine_wide):
    programs = (
        prefix.drive / "ProgramData/Microsoft/Windows/Start Menu/Programs"
        if machine_wide
        else next(prefix.drive.glob("users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"))
    )
    return programs / f"{NAME}.lnk"


# --- the NSIS installer -------------------------------------------------------------------------


def check_nsis(prefix, setup, mode, args):
    before = prefix.snapshot()
    switch = {"all": "/AllUsers", "user": "/CurrentUser"}[mode]
    code = prefix.wine(prefix_path(setup), "/S", switch)
    expect(code == 0, f"{Path(setup).name} /S {switch} ended with {code}")
    after = prefix.snapshot()
    files, keys, values = report(f"{Path(setup).name} /S {switch}", before, after)

    if mode == "all":
        entry = prefix.machine().get(NSIS_KEY)
        folder = f"C:\\Program Files\\{NAME}"
    else:
        entry = prefix.user().get(NSIS_KEY)
        expect(NSIS_KEY not in prefix.machine(), "the current user's install wrote an HKLM entry")
        expect(not [k for k in keys + values if k.startswith("HKLM\\")],
               f"the current user's install wrote for the whole machine: "
               f"{[k for k in keys + values if k.startswith('HKLM')][:3]}")
        user_dir = next(prefix.drive.glob("users/*")).relative_to(prefix.drive).as_posix()
        outside = [f for f in files if not f.startswith(user_dir + "/")]
        expect(not outside, f"the current user's install wrote outside the user's folder: {outside[:3]}")
        local = next(prefix.drive.glob("users/*/AppData/Local"))
        folder = prefix.windows_path(local / "Programs" / NAME)
    version = entry.get("DisplayVersion") if entry else None
    check_entry(entry, args.version, folder, f"the installer ({mode})")
    size = installed_size_kb(prefix.unix_path(folder))
    expect(abs(entry.get("EstimatedSize", 0) - size) <= size // 10 + 1,
           f"the entry's EstimatedSize is {entry.get('EstimatedSize')} KB, the files take {size} KB")
    print(f"entry {NSIS_KEY}: {entry.get('DisplayName')} {version}, {entry.get('Publisher')}, "
          f"EstimatedSize {entry.get('EstimatedSize')}, InstallLocation {entry.get('InstallLocation')!r}")
    link = start_menu_link(prefix, machine_wide=(mode == "all"))
    check_installed(prefix, folder, link, args.pupil_run, args.screenshots, f"the installer ({mode})")

    quiet = entry.get("QuietUninstallString", "")
    m = re.match(r'"([^"]+)"\s*(.*)$', quiet)
    expect(m and "/S" in m.group(2).split(), f"the entry's QuietUninstallString is {quiet!r}")
    code = prefix.wine(m.group(1), *m.group(2).split())
    expect(code == 0, f"{quiet} ended with {code}")
    # An NSIS uninstaller runs from a copy of itself in the temporary folder, which it leaves to
    # Windows to delete at its next start (PendingFileRenameOperations); Wine's wineboot --restart
    # is that start.
    files, keys, values = report(f"after {quiet}", before, prefix.snapshot())
    temporary = [f for f in files if re.match(r"users/[^/]+/Temp/~nsu", f)]
    pending = [v for v in values if "PendingFileRenameOperations" in v]
    expect(len(files) == len(temporary) and not keys and len(values) == len(pending),
           f"the uninstaller left behind: {[x for x in files + keys + values if x not in temporary + pending][:5]}")
    subprocess.run(["wineboot", "--restart"], env=prefix.env(), timeout=300,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    prefix.settle()
    expect_nothing_left(before, prefix.snapshot(), "the next start of Windows")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="kind", required=True)
    msi = sub.add_parser("msi")
    msi.add_argument("package")
    msi.add_argument("later")
    nsis = sub.add_parser("nsis")
    nsis.add_argument("setup")
    nsis.add_argument("mode", choices=["all", "user"])
    nsis.add_argument("--version", required=True)
    for p in (msi, nsis):
        p.add_argument("prefix")
        p.add_argument("--pupil-run")
        p.add_argument("--screenshots")
    args = parser.parse_args()
    prefix = Prefix(args.prefix)
    try:
        if args.kind == "msi":
            check_msi(prefix, args.package, args.later, args)
        else:
            check_nsis(prefix, args.setup, args.mode, args)
    except (CheckError, subprocess.TimeoutExpired) as error:
        print(f"FAIL: {error}")
        return 1
    print(f"{args.kind}: installed, checked and removed without leftovers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
