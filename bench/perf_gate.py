#!/usr/bin/env python3
"""Instructions per call of the gate's cases against the committed baseline.

Usage:
    bench/perf_gate.py DUMPS --baseline FILE --cache CMakeCache.txt --program BIN ...
                       [--update] [--filter REGEX]

DUMPS is the folder of callgrind's dumps from the benchmark programs run with
--perf_gate (scripts/perf-gate.sh): one dump per case, its trigger naming the
case and its number of calls ("BM_snprintf_s/Int calls=800"), its total the
instructions of those calls alone.

Without --update every case is compared with the baseline and a table of all
of them is printed; a case more than the baseline's tolerance (2%) above it,
a case with no baseline and a baseline case that did not run fail (exit 1).
With --update the cases' counts and the toolchain they were made with are
written to the baseline instead. --filter limits either to the cases whose
names it matches; an update then keeps the other rows as they were.

Instruction counts repeat exactly on one toolchain, so the provenance (the
compilers, every shared library the programs load, valgrind, the build type)
is stored with the counts and any difference from it is named in the report.
"""

import argparse
import json
import os
import re
import subprocess
import sys

TOLERANCE = 0.02
TRIGGER = re.compile(r"^desc: Trigger: Client Request: (.+) calls=(\d+)$")


def read_dumps(folder):
    """case name -> (calls, instructions), in the order the programs ran them."""
    found = []
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        parts = entry.rsplit(".", 1)
        if len(parts) != 2 or not parts[1].isdigit():
            continue  # the dump callgrind writes at exit, outside every case
        name = calls = total = None
        with open(path) as f:
            for line in f:
                m = TRIGGER.match(line.rstrip("\n"))
                if m:
                    name, calls = m.group(1), int(m.group(2))
                elif line.startswith("summary:"):
                    total = int(line.split()[1])
        if name is not None and total is not None:
            found.append((parts[0], int(parts[1]), name, calls, total))
    found.sort()
    return {name: (calls, total) for _, _, name, calls, total in found}


def run(*command):
    try:
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return ""


def package_of(path):
    """(package, version) of the Debian package that installed path, if any."""
    for candidate in (path, os.path.realpath(path)):
        owner = run("dpkg-query", "-S", candidate).split(":", 2)
        if len(owner) == 3:
            package = owner[0] + ":" + owner[1]
            return owner[0], run("dpkg-query", "-W", "-f=${Version}", package).strip()
    return None


def provenance(cache, programs):
    """What the counts depend on: compilers, build settings, loaded libraries, valgrind."""
    settings = {}
    with open(cache) as f:
        for line in f:
            m = re.match(r"^([A-Z_]+):[A-Z]+=(.*)$", line.rstrip("\n"))
            if m:
                settings[m.group(1)] = m.group(2)
    build_type = settings.get("CMAKE_BUILD_TYPE", "")
    flags_key = "CMAKE_C_FLAGS_" + build_type.upper()
    result = {
        "c compiler": run(settings.get("CMAKE_C_COMPILER", "cc"), "--version").split("\n")[0],
        "c++ compiler": run(settings.get("CMAKE_CXX_COMPILER", "c++"), "--version").split("\n")[0],
        "build": (build_type + " " + settings.get(flags_key, "")).strip(),
        "valgrind": run("valgrind", "--version").strip(),
    }
    libraries = {}
    for program in programs:
        for line in run("ldd", program).splitlines():
            m = re.search(r"=> (/\S+)", line)
            owner = package_of(m.group(1)) if m else None
            if owner:
                libraries[owner[0]] = owner[1]
    result["libraries"] = dict(sorted(libraries.items()))
    # glibc picks its string routines by the CPU features valgrind reports.
    for line in run("lscpu").splitlines():
        if line.startswith("Model name:"):
            result["cpu"] = line.split(":", 1)[1].strip()
    return result


def differences(old, new, prefix=""):
    out = []
    for key in sorted(set(old) | set(new)):
        a, b = old.get(key), new.get(key)
        if isinstance(a, dict) and isinstance(b, dict):
            out += differences(a, b, prefix + key + " ")
        elif a != b:
            out.append(f"{prefix}{key}: baseline {a or '-'}, here {b or '-'}")
    return out


def per_call(calls, total):
    return round(total / calls, 1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("dumps")
    ap.add_argument("--baseline", required=True)
    ap.add_argument("--cache", required=True, help="the build's CMakeCache.txt")
    ap.add_argument("--program", action="append", default=[], help="a program that ran (its libraries are recorded)")
    ap.add_argument("--update", action="store_true")
    ap.add_argument("--filter", default="")
    opts = ap.parse_args()

    selected = re.compile(opts.filter)
    measured = {n: v for n, v in read_dumps(opts.dumps).items() if selected.search(n)}
    if not measured:
        print(f"perf-gate: no case dumps in {opts.dumps}", file=sys.stderr)
        return 2
    here = provenance(opts.cache, opts.program)
    try:
        with open(opts.baseline) as f:
            baseline = json.load(f)
    except FileNotFoundError:
        baseline = {"cases": {}}
    base_cases = baseline.get("cases", {})

    if opts.update:
        # Rows keep their places; a selected case that no longer runs goes.
        cases = {n: v for n, v in base_cases.items() if n in measured or not selected.search(n)}
        for name, (calls, total) in measured.items():
            cases[name] = {"calls": calls, "instructions_per_call": per_call(calls, total)}
        out = {
            "about": "Instructions per call of each case of scripts/perf-gate.sh, under callgrind; "
            "rewritten by scripts/perf-gate.sh --update, and the commit that changes it says why.",
            "tolerance": TOLERANCE,
            "provenance": here,
            "cases": cases,
        }
        with open(opts.baseline, "w") as f:
            json.dump(out, f, indent=2)
            f.write("\n")
        print(f"perf-gate: wrote {len(measured)} cases to {opts.baseline}")
        return 0

    tolerance = baseline.get("tolerance", TOLERANCE)
    rows, failed = [], 0
    for name, (calls, total) in measured.items():
        now = per_call(calls, total)
        base = base_cases.get(name, {}).get("instructions_per_call")
        if base is None:
            rows.append((name, "-", f"{now:.1f}", "-", "FAIL: no baseline"))
            failed += 1
            continue
        change = now / base - 1
        verdict = "ok"
        if change > tolerance:
            verdict = "FAIL"
            failed += 1
        elif change < -tolerance:
            verdict = "ok (below: --update to keep the gain)"
        rows.append((name, f"{base:.1f}", f"{now:.1f}", f"{change * 100:+.2f}%", verdict))
    for name in base_cases:
        if selected.search(name) and name not in measured:
            rows.append((name, f"{base_cases[name]['instructions_per_call']:.1f}", "-", "-", "FAIL: did not run"))
            failed += 1

    print("| case | baseline | now | change | |")
    print("|---|---:|---:|---:|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    notes = differences(baseline.get("provenance", {}), here)
    if notes:
        print("\nThe baseline was made with another toolchain; counts compare exactly only on one:")
        for n in notes:
            print("  " + n)
    if failed:
        print(
            f"\nperf-gate: {failed} of {len(rows)} cases above the baseline by more than {tolerance:.0%} "
            "(or without one). If the cost is meant, scripts/perf-gate.sh --update and say why in the commit.",
            file=sys.stderr,
        )
        return 1
    print(f"\nperf-gate: {len(rows)} cases within {tolerance:.0%} of the baseline")
    return 0


if __name__ == "__main__":
    sys.exit(main())
