#!/usr/bin/env python3
"""Fails when an #include under src/ points up a tier or out of the program.

    check_layers.py SRC_DIR        checks the tree, naming each file and line that breaks a rule
    check_layers.py --self-test    shows that an upward include is caught
"""
import os
import re
import sys
import tempfile

# What each folder of src/ may include, bottom up. The driver and the tools stand side by side;
# the language server stands on the driver's check.
ALLOWED = {
    "base": {"base"},
    "scenery": {"base", "scenery"},
    "run": {"base", "scenery", "run"},
    "instructions": {"base", "scenery", "run", "instructions"},
    "driver": {"base", "scenery", "run", "instructions", "driver"},
    "tools": {"base", "scenery", "tools"},
    "lsp": {"base", "scenery", "run", "instructions", "driver", "tools", "lsp"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def check(src):
    problems = []
    for root, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            if not name.endswith((".h", ".cc")):
                continue
            path = os.path.join(root, name)
            folder = os.path.relpath(path, src).split(os.sep)[0]
            if folder not in ALLOWED:
                problems.append(f"{path}: folder '{folder}' is no tier of src/")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    if target not in ALLOWED[folder]:
                        problems.append(f"{path}:{number}: {folder}/ may not include \"{m.group(1)}\"")
    return problems


def self_test():
    with tempfile.TemporaryDirectory() as src:
        for folder in ("base", "run"):
            os.makedirs(os.path.join(src, folder))
        with open(os.path.join(src, "run", "run.h"), "w") as f:
            f.write('#include "base/text.h"\n')
        with open(os.path.join(src, "base", "text.h"), "w") as f:
            f.write('#pragma once\n#include "run/run.h"\n#include "testkit/builder.h"\n')
        found = check(src)
        expected = [os.path.join(src, "base", "text.h") + f":{n}" for n in (2, 3)]
        if [p.split(": ")[0] for p in found] != expected:
            print("self-test: expected", expected, "got", found)
            return 1
    print("self-test: an upward include and an include of the test kit are caught")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__.strip())
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the tiers")
        return 1
    print("every include points down a tier or within one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
