#!/usr/bin/env python3
"""Checks every #include "..." of the project's C++ sources against the include directions that
ARCHITECTURE.md lists in its table under "## Include directions", so the document and the check
are one thing. Prints each include that goes against the table as file:line and exits 1; a
folder with sources that the table does not list also fails.

A table row reads  | `folder/` | `other/`, `another/` |  (or "anything", or "nothing of ours").
A file belongs to the longest folder of the table its path starts with; it may include files of
its own folder and of the folders its row names, each with its subfolders. A row for `*/name/` matches that folder at any
depth and comes before the others (the test drivers' row)."""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".rc")
SKIPPED_TOP = {"build", "dist", ".git", ".cache"}


def read_table(architecture):
    rules = {}
    in_section = False
    with open(architecture, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_section = line.strip() == "## Include directions"
                continue
            if not in_section or not line.startswith("|"):
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 2:
                continue
            folders = re.findall(r"`([^`]+/)`", cells[0])
            if not folders:
                continue  # the header row and its rule
            targets = re.findall(r"`([^`]+/)`", cells[1])
            anything = "anything" in cells[1]
            for folder in folders:
                rules[folder] = None if anything else set(targets)
    return rules


def owner(path, rules):
    for folder in rules:
        if folder.startswith("*/") and folder[1:] in "/" + path:
            return folder
    best = None
    for folder in rules:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def resolve(root, including, name):
    """The repository-relative path an include names, or None when it is not one of ours."""
    candidates = [os.path.join(os.path.dirname(including), name), name, os.path.join("tools", name)]
    for candidate in candidates:
        normal = os.path.normpath(candidate)
        if not normal.startswith("..") and os.path.isfile(os.path.join(root, normal)):
            return normal.replace(os.sep, "/")
    return None


def sources(root):
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        if rel_top == ".":
            dirs[:] = [d for d in dirs if d not in SKIPPED_TOP]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_top, name)).replace(os.sep, "/")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    rules = read_table(os.path.join(root, "ARCHITECTURE.md"))
    if not rules:
        print("ARCHITECTURE.md: no table under '## Include directions'")
        return 1
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    failures = []
    for path in sorted(sources(root)):
        if "/" not in path:
            continue  # top-level sources have no folder of their own
        folder = owner(path, rules)
        if folder is None:
            failures.append(f"{path}: its folder is not in the table of ARCHITECTURE.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = include.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                if target is None or rules[folder] is None:
                    continue
                target_folder = owner(target, rules)
                if any(target_folder.startswith(f) for f in rules[folder] | {folder}):
                    continue
                allowed = ", ".join(sorted(rules[folder])) or "nothing of ours"
                failures.append(
                    f"{path}:{number}: `{folder}` may not include {target} (in `{target_folder}`); "
                    f"it may include its own folder and {allowed}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"layering: {len(failures)} include(s) against ARCHITECTURE.md's include directions")
        return 1
    print("layering: every include follows ARCHITECTURE.md's include directions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
