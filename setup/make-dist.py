#!/usr/bin/env python3
"""make-dist.py: assembles one distribution folder of Quillgate and its archive.

    make-dist.py --out build/dev/dist/Quillgate-Delphi3 --addin bin/VssD3.so \\
        --entry bin/QGTD3.so --updater bin/QGTUpd --setup bin/Setup \\
        --texts setup/dist --syntax addin/diffview/Syntax.ini \\
        --manual build/dev/bin/Quill.html --manual addin/help/Quill.html \\
        --update-url https://updates.example.com/quillgate/d3/ --dat-key 0x51A7 \\
        --publisher tools/publish-update

The folder holds what Setup installs: Readme.txt, License.txt, the manual
Quill.html with every picture and page it refers to (the first --manual that
exists; none is a warning, Setup skips what is missing), Syntax.ini, QGTUpd
and QGTUpd.dat (the scrambled address of Update.ini, written with the
publisher's own scrambler), the add-in library with its map file, the entry
library, Setup, and the project's own shared libraries those files need.

Then it checks that the folder runs alone: every ELF file's run path is
$ORIGIN only, and every library each one needs is found in the folder or on
the system, never in the build tree. Any failure stops with a message and
leaves no half-made folder. The archive <folder>.tar.gz beside it holds the
folder.
"""

import argparse
import importlib.machinery
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tarfile


def fail(message):
    print("make-dist: " + message, file=sys.stderr)
    sys.exit(1)


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def dynamic_entries(path, tag):
    out = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True, text=True).stdout
    return re.findall(r"\(%s\)\s+[^\[]*\[([^\]]*)\]" % tag, out)


def manual_references(manual):
    """Relative addresses of src/href attributes, as Setup reads them."""
    with open(manual, encoding="utf-8", errors="replace") as f:
        text = f.read()
    found = []
    for address in re.findall(r"""(?:src|href)\s*=\s*["']([^"']+)["']""", text, re.IGNORECASE):
        address = address.strip().split("#")[0]
        if (not address or ":" in address or "?" in address or address.startswith("/") or "\\" in address
                or ".." in address.split("/")):
            continue
        address = os.path.normpath(address)
        if address != "Quill.html" and address not in found:
            found.append(address)
    return found


def scrambler(publisher):
    loader = importlib.machinery.SourceFileLoader("publish_update", publisher)
    spec = importlib.util.spec_from_loader("publish_update", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module.scramble


def copy(source, folder, name=None):
    target = os.path.join(folder, name or os.path.basename(source))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy2(source, target)
    return target


def add_needed_libraries(folder, bin_dir):
    """Copies, transitively, every library an ELF file of the folder needs
    that this build made (found in bin_dir)."""
    pending = [os.path.join(folder, n) for n in os.listdir(folder)]
    while pending:
        path = pending.pop()
        if not os.path.isfile(path) or not is_elf(path):
            continue
        for needed in dynamic_entries(path, "NEEDED"):
            built = os.path.join(bin_dir, needed)
            if os.path.exists(built) and not os.path.exists(os.path.join(folder, needed)):
                pending.append(copy(built, folder))


def check_runs_alone(folder, build_root):
    problems = []
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or not is_elf(path):
            continue
        for tag in ("RUNPATH", "RPATH"):
            for entry in dynamic_entries(path, tag):
                if any(part != "$ORIGIN" for part in entry.split(":")):
                    problems.append("%s: %s %s is not $ORIGIN" % (name, tag, entry))
        out = subprocess.run(["ldd", path], capture_output=True, text=True, env=env).stdout
        for line in out.splitlines():
            if "not found" in line:
                problems.append("%s: %s" % (name, line.strip()))
            match = re.search(r"=>\s+(/\S+)", line)
            if match and os.path.realpath(match.group(1)).startswith(build_root + os.sep):
                if not os.path.realpath(match.group(1)).startswith(os.path.realpath(folder) + os.sep):
                    problems.append("%s: needs %s from the build tree" % (name, match.group(1)))
    if problems:
        fail("the distribution would not run on its own:\n  " + "\n  ".join(problems))


def main():
    parser = argparse.ArgumentParser(description="Assembles a Quillgate distribution.")
    parser.add_argument("--out", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--entry", required=True)
    parser.add_argument("--updater", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--texts", required=True, help="folder with Readme.txt and License.txt")
    parser.add_argument("--syntax", required=True)
    parser.add_argument("--manual", action="append", default=[])
    parser.add_argument("--update-url", required=True)
    parser.add_argument("--dat-key", type=lambda v: int(v, 0), required=True)
    parser.add_argument("--publisher", required=True, help="tools/publish-update (its scrambler writes QGTUpd.dat)")
    parser.add_argument("--build-root", required=True, help="the build folder no shipped file may need")
    args = parser.parse_args()

    out = os.path.abspath(args.out)
    building = out + ".new"
    shutil.rmtree(building, ignore_errors=True)
    os.makedirs(building)

    for text in ("Readme.txt", "License.txt"):
        copy(os.path.join(args.texts, text), building)
    manual = next((m for m in args.manual if os.path.isfile(m)), None)
    if manual:
        copy(manual, building, "Quill.html")
        for reference in manual_references(manual):
            source = os.path.join(os.path.dirname(manual), reference)
            if os.path.isfile(source):
                copy(source, building, reference)
            else:
                print("make-dist: warning: the manual refers to %s, which is missing" % reference, file=sys.stderr)
    else:
        print("make-dist: warning: no manual (Quill.html) yet; the distribution goes without it", file=sys.stderr)
    copy(args.syntax, building, "Syntax.ini")
    copy(args.updater, building)
    with open(os.path.join(building, "QGTUpd.dat"), "wb") as f:
        f.write(scrambler(args.publisher)((args.update_url + "Update.ini").encode("utf-8"), args.dat_key))
    copy(args.addin, building)
    addin_map = os.path.splitext(args.addin)[0] + ".map"
    if not os.path.isfile(addin_map):
        fail("the map file %s is missing" % addin_map)
    copy(addin_map, building)
    copy(args.entry, building)
    copy(args.setup, building)
    add_needed_libraries(building, os.path.dirname(os.path.abspath(args.addin)))
    check_runs_alone(building, os.path.realpath(os.path.abspath(args.build_root)))

    shutil.rmtree(out, ignore_errors=True)
    os.rename(building, out)
    archive = out + ".tar.gz"
    with tarfile.open(archive + ".new", "w:gz", compresslevel=6) as tar:
        tar.add(out, arcname=os.path.basename(out))
    os.replace(archive + ".new", archive)
    print("make-dist: %s and %s" % (out, archive))


if __name__ == "__main__":
    main()
