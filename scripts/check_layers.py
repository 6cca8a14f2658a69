#!/usr/bin/env python3
"""Fails when an #include under src/ points up a tier, across the sub-folders of a tier against
their rules, or out of the program.

    check_layers.py SRC_DIR        checks the tree, naming each file and line that breaks a rule
    check_layers.py --self-test    shows that the rules catch what they should

The rules are the Layout table of README.md: a row for every folder of src/ that holds a file,
its last column naming in backticks the folders it may include. A folder may also include from
itself and from the folders inside it; a folder named allows the folders inside it too.
"""
import os
import re
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|\s*`src/([\w/]+)`\s*\|.*\|(.*)\|\s*$")


def read_rules(readme):
    """The folders of src/ and the folders each may include, from the README's Layout table."""
    rules = {}
    with open(readme, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m:
                rules[m.group(1)] = set(re.findall(r"`([\w/]+)`", m.group(2)))
    return rules


def within(folder, outer):
    return folder == outer or folder.startswith(outer + "/")


def folder_of(path, rules):
    """The folder of the rules that holds path (relative to src/), or None."""
    folder = os.path.dirname(path)
    return folder if folder in rules else None


def check(src, rules):
    problems = []
    for root, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            if not name.endswith((".h", ".cc")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            own = folder_of(relative, rules)
            if own is None:
                problems.append(f"{path}: '{os.path.dirname(relative)}' is no folder of the "
                                "README's Layout table")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = folder_of(m.group(1), rules)
                    if target is None or not (
                        within(target, own) or any(within(target, a) for a in rules[own])
                    ):
                        problems.append(f"{path}:{number}: {own}/ may not include \"{m.group(1)}\"")
    return problems


def self_test(rules):
    files = {
        "run/run.h": ['base/text.h'],
        "base/text.h": ['run/run.h', 'testkit/builder.h'],
        "instructions/generate/radio.cc": ['instructions/edit/checks.h'],
        "instructions/edit/line.cc": ['instructions/generate/radio.h', 'instructions/dispatch.h'],
        "instructions/dispatch.cc": ['instructions/edit/line.h', 'run/run.h'],
    }
    with tempfile.TemporaryDirectory() as src:
        for name, includes in files.items():
            os.makedirs(os.path.join(src, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(src, name), "w") as f:
                f.writelines(f'#include "{include}"\n' for include in includes)
        found = [p.split(": ")[0] for p in check(src, rules)]
        expected = [os.path.join(src, "base", "text.h") + f":{n}" for n in (1, 2)]
        expected += [os.path.join(src, "instructions", "edit", "line.cc") + f":{n}" for n in (1, 2)]
        if found != expected:
            print("self-test: expected", expected, "got", found)
            return 1
    print("self-test: an upward include, an include of the test kit, one from edit into generate "
          "and one from a sub-folder up into its tier are caught")
    return 0


def main():
    rules = read_rules(os.path.join(ROOT, "README.md"))
    if not rules:
        print("no Layout table of src/ folders in README.md")
        return 2
    if sys.argv[1:] == ["--self-test"]:
        return self_test(rules)
    if len(sys.argv) != 2:
        print(__doc__.strip())
        return 2
    problems = check(sys.argv[1], rules)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the tiers")
        return 1
    print("every include points down a tier or within one, as the README's Layout table allows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
