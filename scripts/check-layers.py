#!/usr/bin/env python3
"""Checks that every #include of the project points down the layer graph.

The layers, lowest first, and which files belong to each, are the table
below; ARCHITECTURE.md explains them. A file may include files of its own
layer and of lower layers, never of a higher one. The stand-ins are separate
columns: the IDE host may use the platform libraries and the IDE contract,
the SourceSafe engine the platform libraries and the automation contract;
neither may include any other file of the add-in or the other's internals.
The two contract folders are the only place under addin/ that anything
under platform/ includes from.

It also checks that every class of the add-in with its own meta-object
(Q_OBJECT) names the unit that declares it (Q_CLASSINFO("Unit", "<unit>")),
which the debug log writes for an exception's sender.

Usage: check-layers.py [ROOT]    (ROOT defaults to the repository)
Exit code 0 when the graph holds, 1 with one line per wrong include.
"""
import fnmatch
import os
import re
import sys

# (layer name, rank, path patterns relative to the root). The first pattern
# that matches a file decides its layer, so exceptions come before the rules
# for their folder.
LAYERS = [
    ("contracts", 1, ["addin/ide/contract/*", "addin/sourcesafe/contract/*"]),
    ("entry", 7, ["addin/core/uQGTClient.*", "addin/core/uQGTEntry.*", "addin/core/uStartupSubstitutions.*",
                  "addin/core/uInitialization.cpp", "addin/core/uExports.h", "addin/entry/*",
                  "addin/ssexp/*"]),
    ("foundation", 2, ["addin/core/*", "addin/settings/*"]),
    ("dialogs", 5, ["addin/sourcesafe/uFrmLogin.*", "addin/sourcesafe/uLoginFormManager.*"]),
    ("model", 3, ["addin/sourcesafe/*"]),
    ("integration", 6, ["addin/operations/*Commands*", "addin/ide/*"]),
    ("operations", 4, ["addin/operations/*"]),
    ("dialogs", 5, ["addin/dialogs/*", "addin/diffview/*", "addin/diagnostics/*"]),
    ("platform", 0, ["platform/registry/*", "platform/win/*", "platform/vcl/*"]),
    ("ide-host", 10, ["platform/ide/*"]),
    ("sourcesafe-engine", 10, ["platform/sourcesafe/*"]),
]

# The one folder of addin/ each stand-in may include from besides its own
# folder and the platform: the IDE's and SourceSafe's interfaces as the add-in
# imports them (a type library, an SDK header), kept where the add-in's layout
# puts them. No other file under platform/ includes anything of addin/.
CONTRACT_FOLDER = {
    "ide-host": "addin/ide/contract/",
    "sourcesafe-engine": "addin/sourcesafe/contract/",
}

# Include roots, in the order the compiler searches them, for a file's
# quoted includes: its own folder first, then these.
INCLUDE_ROOTS = ["addin", "platform", "addin/ide/contract", "addin/sourcesafe/contract", "addin/settings",
                 "platform/sourcesafe/include", "platform/sourcesafe/diff", "platform/testsupport", "tools/mapgen"]


def layer_of(path):
    for name, rank, patterns in LAYERS:
        if any(fnmatch.fnmatchcase(path, p) for p in patterns):
            return name, rank
    return None, None


def is_test_code(path):
    base = os.path.basename(path)
    return (base.endswith("_test.cpp") or "TestSupport" in base or base.startswith("Gallery")
            or base.endswith("_testlib.cpp") or base == "gallery_main.cpp")


def resolve(root, source, include):
    candidates = [os.path.join(os.path.dirname(source), include)]
    candidates += [os.path.join(r, include) for r in INCLUDE_ROOTS]
    for candidate in candidates:
        if os.path.isfile(os.path.join(root, candidate)):
            return os.path.normpath(candidate)
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def check(root):
    wrong = []
    for top in ("addin", "platform"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                source = os.path.relpath(os.path.join(folder, name), root)
                if is_test_code(source):
                    continue
                layer, rank = layer_of(source)
                if layer is None:
                    continue
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = resolve(root, source, match.group(1))
                    if target is None:
                        continue
                    problem = judge(source, layer, rank, target)
                    if problem is None:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    wrong.append(f"{source}:{line}: {problem}")
    return wrong


UNIT_INFO = re.compile(r'Q_CLASSINFO\(\s*"Unit"\s*,\s*"([^"]*)"\s*\)')


def check_unit_info(root):
    wrong = []
    for folder, _, files in os.walk(os.path.join(root, "addin")):
        for name in sorted(files):
            if not name.endswith(".h"):
                continue
            source = os.path.relpath(os.path.join(folder, name), root)
            if is_test_code(source):
                continue
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                text = f.read()
            classes = len(re.findall(r"\bQ_OBJECT\b", text))
            units = UNIT_INFO.findall(text)
            unit = os.path.splitext(name)[0]
            if classes != len(units) or any(u != unit for u in units):
                wrong.append(f'{source}: each Q_OBJECT class needs Q_CLASSINFO("Unit", "{unit}") '
                             f"({classes} class(es), {len(units)} naming the unit)")
    return wrong


# Single edges allowed across the columns: (source folder, target folder).
# SSEXP is SourceSafe's program as much as the add-in's: its merge window
# merges with SourceSafe's own line merge, plain text without a database.
CROSS_EDGES = [("addin/ssexp/", "platform/sourcesafe/diff/")]


def judge(source, layer, rank, target):
    target_layer, target_rank = layer_of(target)
    if target_layer is None:
        return None
    if any(source.startswith(s) and target.startswith(t) for s, t in CROSS_EDGES):
        return None
    if layer in CONTRACT_FOLDER:
        own = source.split("/")[1]
        if target.startswith(f"platform/{own}/") or target_layer == "platform":
            return None
        if target.startswith(CONTRACT_FOLDER[layer]):
            return None
        return f"the {layer} includes {target}, which is not its own, the platform's or its contract"
    if target_layer in CONTRACT_FOLDER:
        return f"the add-in's {layer} layer includes the stand-in's {target}"
    if target_rank > rank:
        return f"the {layer} layer includes {target} of the higher {target_layer} layer"
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    wrong = check(os.path.abspath(root))
    wrong += check_unit_info(os.path.abspath(root))
    for line in wrong:
        print(line)
    if wrong:
        print(f"{len(wrong)} problem(s): see ARCHITECTURE.md for the layers and the rules")
        return 1
    print("the layer graph holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
