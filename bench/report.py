#!/usr/bin/env python3
"""Prints the table of scripts/bench from what its runs wrote into RESULTS:

    python3 bench/report.py RESULTS --subject NAME --conditions off on
                            [--web FILE] [--windows-sizes FILE]

RESULTS/logic.csv             Google Benchmark's CSV: one row per repetition, then aggregates
RESULTS/startup-C-summary.tsv startup_probe's summary for accessibility C: "stat" rows (name,
                              measure, runs, median, min, max) and "ratio" rows (name, floor,
                              rounds, time ratio, memory ratio: medians of per-round ratios)
RESULTS/instructions-C.tsv    one callgrind run a line: name, run, instructions to the first
                              paint, instructions to the first frame
--web FILE                    rows of bench/web_first_frame.mjs, already in the table's columns
--windows-sizes FILE          scripts/windows' package-sizes.tsv: file, bytes

Only the standard library is used.
"""

import argparse
import csv
import statistics
import sys
from pathlib import Path

COLUMNS = ("what", "condition", "runs", "median", "min", "max", "unit", "/ baseline-qt",
           "/ baseline-xlib")
# Text to the left, figures to the right.
LEFT_ALIGNED = {0, 1, 6}
MIB = 1024 * 1024

NOTES = """\
Time and memory ratios are medians of per-round ratios (the windows start in turn, one of
each per round); the instruction ratios are of the medians (callgrind, all threads, from exec
to the first QWidgetRepaintManager::paintAndFlush, and to the first frame drawn in it; the
dumps are callgrind-*.out).
The web rows (when scripts/web has built the page): the first window frame in headless
Chromium (its first contentful paint), the page against a static HTML page of the same window,
first visits loaded in turn, with the CPU slowed 4 x and not (ratio: median of the per-round
ratios); the time from the navigation to a working «Начать» (the page's test ready; a press made
before waits for it), its ratio to the static page's first frame of the same round; what a
first and a repeat visit cost as nginx sent them, and thirty first visits on 20 Mbit/s computed
from those bytes."""


def figures(median, low, high):
    return [f"{median:.2f}", f"{low:.2f}", f"{high:.2f}"]


def logic_rows(path):
    """The logic benchmark: each benchmark's repetitions, with Google Benchmark's own median."""
    times, medians = {}, {}
    with open(path, newline="") as f:
        for record in csv.reader(line for line in f if line.startswith('"BM_')):
            name, microseconds = record[0], float(record[2]) / 1000
            if name.endswith("_median"):
                medians[name[: -len("_median")]] = microseconds
            elif not name.endswith(("_mean", "_stddev", "_cv")):
                times.setdefault(name, []).append(microseconds)
    for name, values in times.items():
        yield [f"logic {name[len('BM_'):]}", "-", str(len(values)),
               *figures(medians[name], min(values), max(values)), "us", "", ""]


def startup_rows(path, condition, subject):
    """Start-up time and peak memory of each window, as startup_probe summed them up."""
    stats, ratios = [], {}
    with open(path) as f:
        for fields in csv.reader(f, delimiter="\t"):
            if fields[0] == "ratio":
                ratios[fields[2], "time_ms"] = float(fields[4])
                ratios[fields[2], "peak_mib"] = float(fields[5])
            elif fields[0] == "stat":
                stats.append(fields)
    for _, name, measure, runs, median, low, high in stats:
        time = measure == "time_ms"
        against = ["", ""]
        if name == subject:
            against = [f"{ratios[floor, measure]:.3f}" if (floor, measure) in ratios else ""
                       for floor in ("baseline-qt", "baseline-xlib")]
        yield [("start-up " if time else "peak RSS ") + name, condition, runs,
               *figures(float(median), float(low), float(high)), "ms" if time else "MiB",
               *against]


def instruction_rows(path, condition, subject):
    """Callgrind's counts to the first paint and to the first frame, in millions."""
    counts = {}
    with open(path) as f:
        for name, _, to_paint, to_frame in csv.reader(f, delimiter="\t"):
            runs = counts.setdefault(name, ([], []))
            runs[0].append(int(to_paint) / 1e6)
            runs[1].append(int(to_frame) / 1e6)
    for k, what in enumerate(("instructions to first paint ", "instructions to first frame ")):
        for name, runs in counts.items():
            median = statistics.median(runs[k])
            ratio = ""
            if name == subject and "baseline-qt" in counts:
                ratio = f"{median / statistics.median(counts['baseline-qt'][k]):.3f}"
            yield [what + name, condition, str(len(runs[k])),
                   *figures(median, min(runs[k]), max(runs[k])), "M", ratio, ""]


def size_rows(path):
    """The Windows program's files and packages, as the last scripts/windows left them."""
    with open(path) as f:
        for name, size in csv.reader(f, delimiter="\t"):
            mib = int(size) / MIB
            yield [f"size, Windows {name}", "-", "1", *figures(mib, mib, mib), "MiB", "", ""]


def table(rows):
    widths = [max(len(row[i]) for row in rows if i < len(row)) for i in range(len(COLUMNS))]
    for row in rows:
        cells = [cell.ljust(widths[i]) if i in LEFT_ALIGNED else cell.rjust(widths[i])
                 for i, cell in enumerate(row)]
        yield "  ".join(cells).rstrip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", type=Path)
    parser.add_argument("--subject", required=True, help="the window measured against the floors")
    parser.add_argument("--conditions", nargs="+", required=True, choices=("off", "on"))
    parser.add_argument("--web", type=Path)
    parser.add_argument("--windows-sizes", type=Path)
    args = parser.parse_args()

    rows = [list(COLUMNS), *logic_rows(args.results / "logic.csv")]
    for condition in args.conditions:
        label = f"a11y {condition}"
        rows += startup_rows(args.results / f"startup-{condition}-summary.tsv", label,
                             args.subject)
        instructions = args.results / f"instructions-{condition}.tsv"
        if instructions.is_file() and instructions.stat().st_size > 0:
            rows += instruction_rows(instructions, label, args.subject)
    if args.web and args.web.is_file():
        with open(args.web) as f:
            rows += [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if args.windows_sizes and args.windows_sizes.is_file():
        rows += size_rows(args.windows_sizes)

    print("\n".join(table(rows)))
    print(NOTES)
    print(f"Raw figures: {args.results}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
