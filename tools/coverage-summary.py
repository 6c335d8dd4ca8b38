#!/usr/bin/env python3
"""Prints line and branch coverage per folder from gcovr's JSON summary."""

import json
import os
import sys


def percent(covered, total):
    return f"{100.0 * covered / total:5.1f} %" if total else "    - "


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: coverage-summary.py SUMMARY.json")
    with open(sys.argv[1], encoding="utf-8") as f:
        summary = json.load(f)
    folders = {}
    for entry in summary["files"]:
        folder = os.path.dirname(entry["filename"])
        sums = folders.setdefault(folder, [0, 0, 0, 0])
        sums[0] += entry["line_covered"]
        sums[1] += entry["line_total"]
        sums[2] += entry["branch_covered"]
        sums[3] += entry["branch_total"]
    rows = sorted(folders.items())
    rows.append(("total", [summary["line_covered"], summary["line_total"],
                           summary["branch_covered"], summary["branch_total"]]))
    width = max(len(name) for name, _ in rows)
    print(f"{'folder':<{width}}  {'lines':<19}  branches")
    for name, (lc, lt, bc, bt) in rows:
        print(f"{name:<{width}}  {percent(lc, lt)} {lc:>5}/{lt:<5}  {percent(bc, bt)} {bc:>5}/{bt}")


if __name__ == "__main__":
    main()
