#!/usr/bin/env python3
"""Builds the program's Windows Installer package with msitools' wixl:

    windows-msi.py PRODUCT.wxs STAGE ICON VERSION OUT.msi

PRODUCT.wxs (made from windows-msi.wxs.in) describes the product; STAGE is the program installed
as the zip holds it. This writes a fragment with a component for each file under STAGE (the
program's own component carries the Start-menu shortcut) and runs wixl on the two.

wixl writes the tables in the database's code page, which it leaves at 0 (ASCII), and so writes
every Cyrillic text as an empty one. Afterwards the package gets the Russian code page (1251),
in which msibuild then writes the texts again.
"""

import hashlib
import os
import re
import subprocess
import sys
from pathlib import Path
from xml.sax.saxutils import quoteattr

PROGRAM = "decimal-division-test.exe"
CODEPAGE = 1251


def identifier(kind, relative):
    """A stable table key for a path: readable where it can be, short and unique always."""
    readable = re.sub(r"[^A-Za-z0-9_.]", "_", relative)[:40]
    digest = hashlib.sha1(relative.encode("utf-8")).hexdigest()[:10]
    return f"{kind}_{readable}_{digest}"


def fragment(stage, shortcut_name):
    lines = [
        '<?xml version="1.0" encoding="utf-8"?>',
        '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
        "  <Fragment>",
    ]
    components = []

    def directory(path, indent):
        for entry in sorted(path.iterdir()):
            relative = entry.relative_to(stage).as_posix()
            if entry.is_dir():
                lines.append(
                    f'{indent}<Directory Id="{identifier("d", relative)}" '
                    f"Name={quoteattr(entry.name)}>"
                )
                directory(entry, indent + "  ")
                lines.append(f"{indent}</Directory>")
                continue
            component = identifier("c", relative)
            components.append(component)
            lines.append(f'{indent}<Component Id="{component}" Guid="*" Win64="yes">')
            source = quoteattr(f"$(var.SourceDir)/{relative}")
            file_id = identifier("f", relative)
            lines.append(f'{indent}  <File Id="{file_id}" Source={source} KeyPath="yes"/>')
            if relative == PROGRAM:
                # A plain shortcut to the file (wixl makes none under the File element).
                lines.append(
                    f'{indent}  <Shortcut Id="StartMenuEntry" Directory="ProgramMenuFolder" '
                    f'Name={quoteattr(shortcut_name)} Target="[#{file_id}]" '
                    'WorkingDirectory="INSTALLDIR" Icon="program.ico" IconIndex="0"/>'
                )
            lines.append(f"{indent}</Component>")

    lines.append('    <DirectoryRef Id="INSTALLDIR">')
    directory(stage, "      ")
    lines.append("    </DirectoryRef>")
    lines.append('    <ComponentGroup Id="ProgramFiles">')
    lines += [f'      <ComponentRef Id="{c}"/>' for c in components]
    lines.append("    </ComponentGroup>")
    lines += ["  </Fragment>", "</Wix>", ""]
    if PROGRAM not in [p.name for p in stage.iterdir()]:
        raise SystemExit(f"windows-msi.py: no {PROGRAM} in {stage}")
    return "\n".join(lines)


def size_kb(stage):
    total = sum(p.stat().st_size for p in stage.rglob("*") if p.is_file())
    return (total + 1023) // 1024


def attribute(text, element, name):
    match = re.search(rf'<{element}[\s>][^>]*?\b{name}="([^"]*)"', text)
    if not match:
        raise SystemExit(f"windows-msi.py: no {element} {name} in the product description")
    return match.group(1).replace("&quot;", '"').replace("&amp;", "&")


def sql_text(text):
    return "'" + text.replace("'", "''") + "'"


def write_russian_texts(msi, product_text, work):
    """Gives the package the Russian code page and writes the texts that wixl left empty."""
    name = attribute(product_text, "Product", "Name")
    texts = [
        ("Property", "Value", "Property", "ProductName", name),
        (
            "Directory",
            "DefaultDir",
            "Directory",
            "INSTALLDIR",
            attribute(product_text, 'Directory Id="INSTALLDIR"', "Name"),
        ),
        ("Feature", "Title", "Feature", "Program", attribute(product_text, "Feature", "Title")),
        ("Shortcut", "Name", "Shortcut", "StartMenuEntry", name),
        (
            "LaunchCondition",
            "Description",
            "Condition",
            "NOT WIX_DOWNGRADE_DETECTED",
            attribute(product_text, "MajorUpgrade", "DowngradeErrorMessage"),
        ),
    ]
    codepage = work / "_ForceCodepage.idt"
    codepage.write_bytes(f"\r\n\r\n{CODEPAGE}\t_ForceCodepage\r\n".encode("ascii"))
    subprocess.run(["msibuild", str(msi), "-i", str(codepage)], check=True)
    for table, column, key, value, text in texts:
        text.encode(f"cp{CODEPAGE}")  # every text must have a form in the code page
        query = (
            f"UPDATE `{table}` SET `{column}` = {sql_text(text)} "
            f"WHERE `{key}` = {sql_text(value)}"
        )
        subprocess.run(["msibuild", str(msi), "-q", query], check=True)


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    product, stage, icon, version, out = (Path(a) for a in sys.argv[1:6])
    stage = stage.resolve()
    product_text = product.read_text("utf-8")
    files = out.with_suffix(".files.wxs")
    files.write_text(fragment(stage, attribute(product_text, "Product", "Name")), "utf-8")
    # wixl takes the files' sources only as paths relative to where it runs.
    here = stage.parent
    subprocess.run(
        [
            "wixl",
            "--arch",
            "x64",
            "-D",
            f"Version={version}",
            "-D",
            f"SourceDir={os.path.relpath(stage, here)}",
            "-D",
            f"Icon={os.path.relpath(icon.resolve(), here)}",
            "-D",
            f"SizeKb={size_kb(stage)}",
            "-o",
            str(out.resolve()),
            str(product.resolve()),
            str(files.resolve()),
        ],
        check=True,
        cwd=here,
    )
    write_russian_texts(out, product_text, files.parent)
    return 0


if __name__ == "__main__":
    sys.exit(main())
