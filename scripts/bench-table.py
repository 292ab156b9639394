#!/usr/bin/env python3
"""One table of the benchmarks' figures: every ratio (a counter named x_...) and every figure
with a goal of its own, each with its least, median and most over the rounds or repetitions,
beside its goal.

usage: scripts/bench-table.py RESULT.json...   (Google Benchmark's JSON, one file a program,
named after it; a program run on a display too carries "@xvfb" in its name)

A figure of one run of rounds (Pairs) has its spread in the counters NAME_min and NAME_max; a
figure of repetitions has it among the repetitions' aggregates (min, median, max).
"""
import json
import os
import re
import sys

# (program, benchmark name pattern, figure, goal, at most): the figure is a counter or
# "real_time" (in the benchmark's own unit). A program's figures on a display have the goals of
# its figures offscreen.
GOALS = [
    ("engine_bench", r"/10000/", "x_in_process", 2.0, True),
    ("maintenance_bench", r"^BM_UpdateSummaryFields", "real_time", 120.0, True),
    ("monthend_bench", r"^BM_NewOrderNumber", "real_time", 1.0, True),
    ("monthend_bench", r"^BM_(PostARToGL|FinanceCharges|ConfirmOrders)/\w+:(10|100|1000|10000)/",
     "x_ref", 5.0, True),
    ("grant_bench", r"", "x_ref", 5.0, True),
    ("recurring_bench", r"", "x_ref", 5.0, True),
    ("phyinv_bench", r"", "x_ref", 5.0, True),
    ("list_bench", r"", "longest_stall_ms", 50.0, True),
    ("list_bench", r"", "longest_key_ms", 50.0, True),
    ("list_bench", r"", "sort_call_ms", 50.0, True),
    ("list_window_bench", r"TypeAhead", "after_last_key_ms", 50.0, True),
    ("list_window_bench", r"", "longest_key_ms", 50.0, True),
    ("list_window_bench", r"", "longest_hold_ms", 50.0, True),
]


def goal_of(program, benchmark, figure):
    program = program.split("@")[0]
    for p, pattern, f, value, at_most in GOALS:
        if p == program and f == figure and re.search(pattern, benchmark):
            return value, at_most
    return None


def figure_names(entry):
    """The figures of an entry worth a row: ratios and figures with goals."""
    names = []
    for key, value in entry.items():
        if not isinstance(value, (int, float)) or key.endswith(("_min", "_max")):
            continue
        if key.startswith("x_"):
            names.append(key)
    return names


def rows_of(program, results):
    entries = results.get("benchmarks", [])
    aggregates = {}
    for e in entries:
        if e.get("run_type") == "aggregate":
            aggregates.setdefault(e["run_name"], {})[e.get("aggregate_name")] = e
    seen = set()
    for e in entries:
        name = e.get("run_name", e["name"])
        if e.get("run_type") == "aggregate" or name in seen:
            continue
        seen.add(name)
        figures = figure_names(e)
        for figure in ("real_time",) + tuple(k for k in e if not k.startswith("x_")):
            if figure not in figures and goal_of(program, name, figure):
                figures.append(figure)
        for figure in figures:
            agg = aggregates.get(name)
            if agg and "median" in agg:
                spread = [agg.get(a, {}).get(figure) for a in ("min", "median", "max")]
                runs = len([x for x in entries if x.get("run_name") == name
                            and x.get("run_type") != "aggregate"])
            else:
                spread = [e.get(figure + "_min"), e.get(figure), e.get(figure + "_max")]
                runs = e.get("iterations")
            unit = e.get("time_unit", "") if figure == "real_time" else ""
            yield program, name, figure + (" " + unit if unit else ""), spread, runs, \
                goal_of(program, name, figure)


def number(v):
    if v is None:
        return "-"
    return f"{v:.3g}" if abs(v) < 1000 else f"{v:.0f}"


def main(paths):
    table = []
    for path in paths:
        program = os.path.basename(path).rsplit(".", 1)[0]
        try:
            with open(path) as f:
                text = f.read()
            if not text.strip():
                continue  # nothing ran: its filter left it all out, or it failed (said apart)
            results = json.loads(text)
        except (OSError, ValueError) as e:
            table.append((program, "(no results: %s)" % e, "", [None] * 3, None, None))
            continue
        table.extend(rows_of(program, results))
    header = ("program", "benchmark", "figure", "min", "median", "max", "runs", "goal", "met")
    lines = []
    for program, name, figure, spread, runs, goal in table:
        met = "-"
        goal_text = "-"
        if goal:
            value, at_most = goal
            goal_text = ("<= " if at_most else ">= ") + number(value)
            if spread[1] is not None:
                met = "yes" if (spread[1] <= value if at_most else spread[1] >= value) else "NO"
        lines.append((program, name, figure, *map(number, spread),
                      str(runs) if runs else "-", goal_text, met))
    widths = [max(len(h), *(len(line[i]) for line in lines)) if lines else len(h)
              for i, h in enumerate(header)]
    for line in [header] + lines:
        print("  ".join(cell.ljust(w) for cell, w in zip(line, widths)).rstrip())


if __name__ == "__main__":
    main(sys.argv[1:])
