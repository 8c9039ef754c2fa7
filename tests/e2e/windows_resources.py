#!/usr/bin/python3
"""What Windows shows about the program and its installer (Explorer's Properties, the elevation
prompt, inventory tools), read from their resources with pefile:

    windows_resources.py VERSION PROGRAM.exe SETUP.exe

PROGRAM must carry a Russian version resource (FileDescription and ProductName «Деление
десятичных дробей», FileVersion and ProductVersion VERSION, CompanyName and LegalCopyright in
Russian), a manifest (Windows 10 and 11, per-monitor DPI awareness version 2 as Qt sets it,
asInvoker) and an icon of 16, 24, 32, 48 and 256 pixels; SETUP the same version strings and a
manifest whose execution level lets a user without administrator rights run it unprompted.
Lists every resource of both, exits 0 when all is there, 1 with what is not.
"""

import re
import sys

import pefile

NAME = "Деление десятичных дробей"
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
RT_NAMES = {v: k[3:] for k, v in pefile.RESOURCE_TYPE.items() if isinstance(k, str)}
CYRILLIC = re.compile("[А-яЁё]")


def resources(pe):
    """(type, name, language, data) of every resource."""
    found = []
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        kind_name = RT_NAMES.get(kind.id, str(kind.name or kind.id))
        for name in kind.directory.entries:
            for language in name.directory.entries:
                entry = language.data.struct
                data = pe.get_data(entry.OffsetToData, entry.Size)
                found.append((kind_name, str(name.name or name.id), language.id, data))
    return found


def version_strings(pe):
    strings, fixed = {}, None
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings[table.LangID.decode()] = {
                    k.decode(): v.decode() for k, v in table.entries.items()
                }
    if getattr(pe, "VS_FIXEDFILEINFO", None):
        f = pe.VS_FIXEDFILEINFO[0]
        fixed = "%d.%d.%d.%d" % (
            f.FileVersionMS >> 16, f.FileVersionMS & 0xFFFF, f.FileVersionLS >> 16,
            f.FileVersionLS & 0xFFFF)
    return strings, fixed


def icon_sizes(found):
    sizes = []
    for kind, _, _, data in found:
        if kind == "GROUP_ICON":
            count = int.from_bytes(data[4:6], "little")
            for i in range(count):
                width = data[6 + 14 * i]
                sizes.append(width or 256)
    return sorted(sizes)


def describe(path):
    pe = pefile.PE(path)
    found = resources(pe)
    print(f"{path}:")
    for kind, name, language, data in found:
        print(f"  {kind:<12} {name:<6} language {language:#06x}  {len(data)} bytes")
    strings, fixed = version_strings(pe)
    print(f"  VS_FIXEDFILEINFO FileVersion {fixed}")
    for table, values in strings.items():
        for key, value in values.items():
            print(f"  StringFileInfo {table} {key}: {value}")
    manifests = [data.decode("utf-8") for kind, _, _, data in found if kind == "MANIFEST"]
    for manifest in manifests:
        print("  manifest:\n    " + "\n    ".join(manifest.strip().splitlines()))
    return found, strings, fixed, manifests


def check_version(strings, fixed, version, what, faults):
    # Russian (0419), in Unicode (04B0) or, as NSIS writes them, the Russian code page (04E3).
    russian = [values for table, values in strings.items() if table.upper().startswith("0419")]
    if len(russian) != 1:
        faults.append(f"{what}: no one Russian table of version strings, but {list(strings)}")
        return
    table = russian[0]
    for key in ("ProductName",) + (("FileDescription",) if what == "the program" else ()):
        if table.get(key) != NAME:
            faults.append(f"{what}: {key} is {table.get(key)!r}")
    for key in ("FileVersion", "ProductVersion"):
        if table.get(key) != version:
            faults.append(f"{what}: {key} is {table.get(key)!r}, not {version}")
    for key in ("CompanyName", "LegalCopyright", "FileDescription"):
        if not CYRILLIC.search(table.get(key, "")):
            faults.append(f"{what}: {key} is {table.get(key)!r}, not Russian")
    if fixed != version + ".0":
        faults.append(f"{what}: the fixed file version is {fixed}, not {version}.0")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    version, program, setup = sys.argv[1:]
    faults = []

    found, strings, fixed, manifests = describe(program)
    check_version(strings, fixed, version, "the program", faults)
    manifest = manifests[0] if len(manifests) == 1 else ""
    if not manifest:
        faults.append(f"the program has {len(manifests)} manifests")
    for needed in ('level="asInvoker"', WINDOWS_10, ">PerMonitorV2<", ">true/pm<"):
        if needed not in manifest:
            faults.append(f"the program's manifest lacks {needed}")
    sizes = icon_sizes(found)
    print(f"  icon sizes: {sizes}")
    if sizes != [16, 24, 32, 48, 256]:
        faults.append(f"the program's icon has the sizes {sizes}")

    _, strings, fixed, manifests = describe(setup)
    check_version(strings, fixed, version, "the installer", faults)
    # highestAvailable: no prompt for a user without administrator rights, who installs for
    # himself; an administrator is asked.
    levels = re.findall(r'requestedExecutionLevel level="(\w+)"', "".join(manifests))
    if levels != ["highestAvailable"]:
        faults.append(f"the installer asks for the execution levels {levels}")

    for fault in faults:
        print(f"FAIL: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
