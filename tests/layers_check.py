#!/usr/bin/env python3
"""Fails when an #include of the program's code points up the layers.

The folders are listed bottom first; a file may include files of its own folder and of the
folders below it, never of a folder above. Tests and benchmarks may include anything.
    layers_check.py ROOT        checks the checkout at ROOT
    layers_check.py --self-test checks that an upward include in a small tree is caught"""
import os
import re
import sys
import tempfile

LAYERS = ["core", "data", "access", "refdata", "pricing", "printing", "stock", "payments",
          "billing", "transcodes", "sale", "reports", "app", "programs", "tools"]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def violations(root):
    found = []
    for top in LAYERS:
        base = os.path.join(root, top)
        for folder, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".hpp", ".cc")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    first = target.split("/")[0]
                    if "/" not in target or first not in RANK:
                        continue  # the folder's own files, generated ui_ headers
                    if RANK[first] > RANK[top]:
                        found.append(f"{os.path.relpath(path, root)} includes {target}: "
                                     f"{first}/ lies above {top}/")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as root:
        for folder, text in {"core": '#include "data/Db.h"\n', "data": '#include "core/A.h"\n'}.items():
            os.makedirs(os.path.join(root, folder))
            with open(os.path.join(root, folder, "X.cpp"), "w") as f:
                f.write(text)
        found = violations(root)
        if len(found) != 1 or "core/X.cpp includes data/Db.h" not in found[0]:
            print("the check missed an upward include:", found)
            return 1
    print("an upward include is caught")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    found = violations(root)
    for line in found:
        print(line)
    print(f"{len(found)} upward includes")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
