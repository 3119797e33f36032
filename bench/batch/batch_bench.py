#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-file conversion speed of tavimo-convert beside the tools people use
for the same job, in one run, with every row checked against an exact result.

Four tasks, each a generated CSV file of --rows rows (10 million by default):
  cents    DEM amounts with cents, log-uniform from 0.01 to 10,000,000, to EUR
  euros    whole euros (1 to 100,000) to DEM: a thousandth of them are exact
           halves of a pfennig, where binary floating point goes wrong
  lire     whole lire, log-uniform up to 10^13, to EUR
  german   DEM with cents as a German spreadsheet writes them: ';' between
           fields, a quoted text (some holding ';'), the amount quoted and
           grouped ("1.234.567,89"), to EUR

Each tool converts as people write it with that tool (printf "%.2f" of the
amount divided or multiplied by the rate); a tool that is not installed is
left out. Install the others with: apt-get install mawk gawk miller sqlite3

For each run: rows per second by wall time and by CPU time (user + system;
on a machine shared with other work the CPU figure is the steadier one), peak
memory (maximum resident set size of the process, from GNU time, which must be
installed: apt-get install time), and the rows whose result is not the
regulation's. The exact result of each row comes from integer
arithmetic here, at generation time, sharing nothing with tavimo's code.

Usage: batch_bench.py --tavimo build/release/tools/convert/tavimo-convert
                      [--rows N] [--dir FOLDER] [--tasks cents,euros,...]
                      [--repeat N] [--tools tavimo-convert,mawk,...]
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import time

RATES = {"DEM": (195583, 5), "ITL": (193627, 2)}  # rate digits, decimals (1.95583, 1936.27)


def half_up(numerator, denominator):
    """numerator / denominator rounded, a half away from zero (both positive)."""
    return (2 * numerator + denominator) // (2 * denominator)


def cents_text(cents, decimal="."):
    return f"{cents // 100}{decimal}{cents % 100:02d}"


def grouped_german(cents):
    whole = f"{cents // 100:,}".replace(",", ".")
    return f"{whole},{cents % 100:02d}"


def log_uniform(rng, low, high):
    return int(math.exp(rng.uniform(math.log(low), math.log(high))))


def task_rows(task, rows, rng):
    """The task's header line, then (line, exact result) for each row."""
    dem, dem_scale = RATES["DEM"]
    itl, itl_scale = RATES["ITL"]
    if task == "cents":
        yield "id,dem\n"
        for i in range(rows):
            cents = log_uniform(rng, 1, 1_000_000_000)
            yield f"{i},{cents_text(cents)}\n", cents_text(half_up(cents * 10**dem_scale, dem))
    elif task == "euros":
        yield "id,eur\n"
        for i in range(rows):
            euros = rng.randint(1, 100_000)
            # euros * 1.95583 in pfennig: euros * 195583 / 1000
            yield f"{i},{euros}\n", cents_text(half_up(euros * dem, 10 ** (dem_scale - 2)))
    elif task == "lire":
        yield "id,itl\n"
        for i in range(rows):
            lire = log_uniform(rng, 1, 10**13)
            yield f"{i},{lire}\n", cents_text(half_up(lire * 100 * 10**itl_scale, itl))
    elif task == "german":
        yield "Datum;Buchungstext;Betrag DM\n"
        texts = ["Miete", "Kauf; bar", "Lohn", 'Notiz "alt"', "Zins"]
        for i in range(rows):
            cents = log_uniform(rng, 1, 1_000_000_000)
            text = texts[(i // 20) % 5] if i % 20 == 0 else "Buchung"
            quoted = '"' + text.replace('"', '""') + '"'
            line = f"1998-03-{1 + i % 28:02d};{quoted};\"{grouped_german(cents)}\"\n"
            yield line, cents_text(half_up(cents * 10**dem_scale, dem))


def generate(task, rows, path, seed=1999):
    """Writes the task's file; gives the list of exact results as text."""
    produced = task_rows(task, rows, random.Random(seed))
    expected = []
    with open(path, "w", encoding="utf-8", newline="") as out:
        lines = [next(produced)]
        for line, result in produced:
            lines.append(line)
            expected.append(result)
            if len(lines) >= 100_000:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))
    return expected


# The conversion of each task: (column, operator, rate text, from, to).
JOBS = {
    "cents": ("dem", "/", "1.95583", "DEM", "EUR", 2, ","),
    "euros": ("eur", "*", "1.95583", "EUR", "DEM", 2, ","),
    "lire": ("itl", "/", "1936.27", "ITL", "EUR", 2, ","),
    "german": ("Betrag DM", "/", "1.95583", "DEM", "EUR", 3, ";"),
}


def commands(task, tavimo, path):
    """Each tool's command line for the task, as people write it."""
    column, op, rate, source, target, field, sep = JOBS[task]
    runs = {}
    runs["tavimo-convert"] = [tavimo, "--csv", path, "--column", column, "--from", source,
                              "--to", target]
    if task == "german":
        awk_program = (
            'NR==1{print $0";eur";next}'
            '{v=$3; gsub(/"/,"",v); gsub(/\\./,"",v); sub(/,/,".",v);'
            f' printf "%s;%.2f\\n", $0, v{op}{rate}}}'
        )
        awk_args = ["-F;", awk_program, path]
        mlr_args = ["--icsv", "--ocsv", "--ifs", ";", "--ofs", ";", "put",
                    f'$eur = fmtnum(float(sub(gsub(${{{column}}}, "\\.", ""), ",", ".")) {op} {rate}, "%.2f")',
                    path]
        sql_value = f"CAST(REPLACE(REPLACE(\"{column}\", '.', ''), ',', '.') AS REAL)"
        sql_mode = [".separator ;", ".mode csv", ".separator ;"]
    else:
        awk_program = f'NR==1{{print $0",eur";next}}{{printf "%s,%.2f\\n", $0, ${field}{op}{rate}}}'
        awk_args = ["-F,", awk_program, path]
        mlr_args = ["--icsv", "--ocsv", "put", f'$eur = fmtnum(${column} {op} {rate}, "%.2f")', path]
        sql_value = f'"{column}"'
        sql_mode = [".mode csv"]
    for awk in ("mawk", "gawk"):
        if shutil.which(awk):
            runs[awk] = [awk] + awk_args
    if shutil.which("mlr"):
        runs["mlr"] = ["mlr"] + mlr_args
    if shutil.which("sqlite3"):
        cmds = []
        for m in sql_mode:
            cmds += ["-cmd", m]
        cmds += ["-cmd", f".import {path} t"]
        runs["sqlite3"] = (["sqlite3", ":memory:"] + cmds +
                           [f"SELECT *, printf('%.2f', {sql_value} {op} {rate}) FROM t;"])
    return runs


def measure(command, out_path, folder):
    """Runs `command` with its output to `out_path`: wall s, CPU s, peak KiB, status.

    GNU time starts the tool, so that the peak memory is the tool's own: a
    child forked straight from this (large) Python process would inherit its
    high-water mark of resident memory across exec."""
    report = os.path.join(folder, "time.txt")
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%U %S %M", "-o", report] + command,
                                 stdout=out, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
    with open(report) as f:
        user, system, peak = f.read().split()[-3:]
    return wall, float(user) + float(system), int(peak), status


def wrong_rows(out_path, expected, sep, skip_header):
    """Rows whose last field is not the exact result (a missing row counts)."""
    wrong = 0
    with open(out_path, encoding="utf-8", errors="replace") as result:
        lines = result.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if skip_header:
        lines = lines[1:]
    for line, exact in zip(lines, expected):
        value = line.rsplit(sep, 1)[-1].strip('"\r').replace(",", ".")
        if value != exact:
            wrong += 1
    return wrong + abs(len(expected) - len(lines))


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tavimo", required=True)
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--dir", default=None, help="folder for the generated files")
    parser.add_argument("--tasks", default="cents,euros,lire,german")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each tool; the fastest counts")
    parser.add_argument("--tools", default=None,
                        help="only these tools (tavimo-convert,mawk,gawk,mlr,sqlite3)")
    args = parser.parse_args()
    folder = args.dir or os.path.join(os.environ.get("TMPDIR", "/tmp"), "tavimo-batch-bench")
    os.makedirs(folder, exist_ok=True)

    print(f"rows per task: {args.rows:,}; load average at start: {load_average()}")
    print("| task | tool | rows/s (wall) | rows/s (CPU) | wall s | CPU s | peak MiB | wrong rows |")
    print("|---|---|---|---|---|---|---|---|")
    for task in args.tasks.split(","):
        path = os.path.join(folder, f"{task}.csv")
        expected = generate(task, args.rows, path)
        sep = JOBS[task][6]
        for tool, command in commands(task, args.tavimo, path).items():
            if args.tools and tool not in args.tools.split(","):
                continue
            out_path = os.path.join(folder, f"{task}.{tool}.out")
            best = None
            for _ in range(args.repeat):
                result = measure(command, out_path, folder)
                if best is None or result[0] < best[0]:
                    best = result
            wall, cpu, peak, status = best
            # sqlite3 writes no header row.
            wrong = wrong_rows(out_path, expected, sep, skip_header=tool != "sqlite3")
            note = "" if status == 0 else f" (exit {status})"
            print(f"| {task} | {tool}{note} | {args.rows / wall:,.0f} | "
                  f"{args.rows / max(cpu, 1e-3):,.0f} | {wall:.2f} | {cpu:.2f} | "
                  f"{peak / 1024:.1f} | {wrong:,} |", flush=True)
            os.remove(out_path)
        os.remove(path)
    print(f"load average at the end: {load_average()}")


if __name__ == "__main__":
    sys.exit(main())
