#!/usr/bin/env python3
"""Ratio table for Google Benchmark results: each routine against its peer.

Usage:
    BENCH --benchmark_format=json --benchmark_repetitions=5 > out.json
    bench/ratios.py out.json [--pair ROUTINE=PEER ...] [--target "RATIO REGEX" ...]
                             [--time cpu|real] [--pivot] [--check]

Naming convention. A benchmark run is named "<family>/<args>", where the
family is the part before the first "/" (e.g. "BM_memcpy_s") and the args
the rest (e.g. "size:64/unaligned:1"). A routine family is paired with a
peer family, and each run of the routine with the peer's run that has the
same args; runs without a partner are listed as such.

Pairs come from the benchmark's own context, set in the program with
    benchmark::AddCustomContext("peer:BM_routine", "BM_peer [BM_peer2 ...]");
and from --pair BM_routine=BM_peer on the command line, which wins. A
routine with several peers gets one row per peer.

Targets (optional) are upper bounds on the ratio, from context entries
    benchmark::AddCustomContext("target:<any label>", "1.02 REGEX [@PEER_REGEX]");
or --target "1.02 REGEX [@PEER_REGEX]". REGEX is searched for in the
routine's run name, PEER_REGEX (when given) in the peer's family name, so a
target can judge one peer and leave the others reported only. When several
match, all must hold, so the smallest bound applies.

A family can be judged by two of its own counters instead of a peer's time,
from a context entry
    benchmark::AddCustomContext("counters:BM_family", "COUNTER/COUNTER");
its ratio is the median of the first counter over the second, and targets
apply to it as to a time ratio.

Each run's time is the median over its repetitions: taken from the
per-repetition entries when present, else from the "median" aggregate
(--benchmark_report_aggregates_only), else the single run. The ratio is
the median of the paired ratios routine / peer, repetition by repetition,
when both have the same number (3 or more) of per-repetition entries; with
random interleaving the k-th repetitions of all runs share one pass, so a
slow spell of the machine hits both sides of a pair. Otherwise it is the
routine's median time / the peer's. --check exits 1 when any target is missed.

Output is a markdown table, one row per routine run; --pivot prints one
table per peer instead, a row per args and a column per routine, with a
"*" after each ratio that misses its target.
"""

import argparse
import json
import re
import statistics
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(paths):
    context, entries = {}, []
    for path in paths:
        with (sys.stdin if path == "-" else open(path)) as f:
            doc = json.load(f)
        context.update(doc.get("context", {}))
        entries.extend(doc.get("benchmarks", []))
    return context, entries


def median_times(entries, field):
    """run name -> median time in ns, in first-seen order; and the
    per-repetition times of each run that has them."""
    reps, medians, order = {}, {}, []
    for e in entries:
        name = e.get("run_name", e["name"])
        if name not in order:
            order.append(name)
        t = e[field] * UNIT_NS[e.get("time_unit", "ns")]
        if e.get("run_type", "iteration") == "iteration":
            reps.setdefault(name, []).append(t)
        elif e.get("aggregate_name") == "median":
            medians[name] = t
    times = {}
    for name in order:
        if name in reps:
            times[name] = statistics.median(reps[name])
        elif name in medians:
            times[name] = medians[name]
    return times, [n for n in order if n in times], reps


def counter_ratios(entries, specs):
    """run name -> median of counter a / counter b, for the families in specs."""
    values, medians = {}, {}
    for e in entries:
        name = e.get("run_name", e["name"])
        spec = specs.get(name.partition("/")[0])
        if not spec or not e.get(spec[1]):
            continue
        ratio = e.get(spec[0], 0) / e[spec[1]]
        if e.get("run_type", "iteration") == "iteration":
            values.setdefault(name, []).append(ratio)
        elif e.get("aggregate_name") == "median":
            medians[name] = ratio
    medians.update({n: statistics.median(v) for n, v in values.items()})
    return medians


def split(run_name):
    family, _, args = run_name.partition("/")
    return family, args


def natural_key(text):
    return [int(p) if p.isdigit() else p for p in re.split(r"(\d+)", text)]


def fmt_ns(t):
    return f"{t:.2f}" if t < 100 else f"{t:.0f}"


def print_pivot(rows, times, field):
    by_peer = {}
    for name, time, peer, _, ratio, _, verdict in rows:
        if ratio == "-" or time == "-":  # counter ratios have no peer column
            continue
        family, args = split(name)
        table = by_peer.setdefault(peer, {"families": [], "cells": {}})
        if family not in table["families"]:
            table["families"].append(family)
        table["cells"][(args, family)] = ratio + ("*" if verdict == "MISSED" else "")
    for peer, table in by_peer.items():
        families = table["families"]
        args_list = sorted({a for a, _ in table["cells"]}, key=natural_key)
        print(f"| {peer} args | {peer} {field} ns | " + " | ".join(families) + " |")
        print("|---|---:|" + "---:|" * len(families))
        for args in args_list:
            peer_run = peer + ("/" + args if args else "")
            cells = [table["cells"].get((args, f), "-") for f in families]
            print(f"| {args} | {fmt_ns(times[peer_run])} | " + " | ".join(cells) + " |")
        print()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("json", nargs="+", help="benchmark JSON output ('-' for stdin)")
    ap.add_argument("--pair", action="append", default=[], metavar="ROUTINE=PEER")
    ap.add_argument("--target", action="append", default=[], metavar="'RATIO REGEX'")
    ap.add_argument("--time", choices=["cpu", "real"], default="cpu")
    ap.add_argument("--pivot", action="store_true", help="one table per peer, a column per routine")
    ap.add_argument("--check", action="store_true", help="exit 1 if a target is missed")
    opts = ap.parse_args()

    context, entries = load(opts.json)
    pairs = {k[len("peer:"):]: v.split() for k, v in context.items() if k.startswith("peer:")}
    for p in opts.pair:
        routine, _, peer = p.partition("=")
        pairs[routine] = [peer]
    targets = [v for k, v in sorted(context.items()) if k.startswith("target:")] + opts.target
    bounds = []
    for t in targets:
        ratio, regex, *peer = t.split()
        peer_rx = re.compile(peer[0][1:]) if peer and peer[0].startswith("@") else None
        bounds.append((float(ratio), re.compile(regex), peer_rx))

    times, order, reps = median_times(entries, opts.time + "_time")
    specs = {k[len("counters:"):]: v.split("/") for k, v in context.items() if k.startswith("counters:")}
    by_counters = counter_ratios(entries, specs)
    # Random interleaving shuffles the output: list by family, then by args.
    order.sort(key=lambda n: (split(n)[0], natural_key(split(n)[1])))
    peers = {p for ps in pairs.values() for p in ps}
    rows, missed = [], 0
    for name in order:
        family, args = split(name)
        if family in specs:
            if name not in by_counters:
                continue
            ratio = by_counters[name]
            limits = [b for b, rx, _ in bounds if rx.search(name)]
            limit = min(limits) if limits else None
            verdict = "" if limit is None else ("ok" if ratio <= limit else "MISSED")
            missed += verdict == "MISSED"
            rows.append((name, "-", "/".join(specs[family]), "-", f"{ratio:.3f}",
                         "" if limit is None else f"{limit:.2f}", verdict))
            continue
        if family not in pairs:
            if family not in peers:
                rows.append((name, fmt_ns(times[name]), "-", "-", "-", "-", "no peer"))
            continue
        for peer in pairs[family]:
            peer_name = peer + ("/" + args if args else "")
            if peer_name not in times:
                # One of several peers may simply not have this case.
                if len(pairs[family]) == 1:
                    rows.append((name, fmt_ns(times[name]), peer_name, "-", "-", "-", "peer not run"))
                continue
            mine, theirs = reps.get(name, []), reps.get(peer_name, [])
            if len(mine) >= 3 and len(mine) == len(theirs):
                ratio = statistics.median(a / b for a, b in zip(mine, theirs))
            else:
                ratio = times[name] / times[peer_name]
            limits = [b for b, rx, prx in bounds if rx.search(name) and (prx is None or prx.search(peer))]
            limit = min(limits) if limits else None
            if limit is None:
                verdict = ""
            elif ratio <= limit:
                verdict = "ok"
            else:
                verdict = "MISSED"
                missed += 1
            rows.append((name, fmt_ns(times[name]), peer, fmt_ns(times[peer_name]), f"{ratio:.3f}",
                         "" if limit is None else f"{limit:.2f}", verdict))

    if opts.pivot:
        print_pivot(rows, times, opts.time)
    else:
        print(f"| benchmark | {opts.time} ns | peer | peer {opts.time} ns | ratio | target | |")
        print("|---|---:|---|---:|---:|---:|---|")
        for r in rows:
            print("| " + " | ".join(r) + " |")
    if bounds:
        judged = sum(1 for r in rows if r[6] in ("ok", "MISSED"))
        print(f"\n{missed} of {judged} targets missed", file=sys.stderr)
    return 1 if opts.check and missed else 0


if __name__ == "__main__":
    sys.exit(main())
