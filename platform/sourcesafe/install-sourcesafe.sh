#!/bin/sh
# Installs the SourceSafe stand-in into one folder and registers it:
#
#   install-sourcesafe.sh <target folder> [build bin folder]
#
# Copies SS, ssadmin, mkss, SSAPI.so and SSEXP when built (and the project's own shared
# libraries they load, which sit beside them in the build, among them
# libqgtpgstore.so, which they load only to open a database on a server) into the target
# folder, then lets the installed ssadmin register that folder: SSAPI.so's
# DllRegisterServer writes the server class, and "SCCServerPath" under
# HKEY_LOCAL_MACHINE\Software\Microsoft\SourceSafe names the folder's
# integration library, so clients find SS and SSAPI.so there.
#
# The registry is the one QGT_REGISTRY_DIR points at (the user's default
# otherwise). The bin folder defaults to build/release/bin of this checkout.
# Exit status: 0 installed, 1 wrong use or a file missing, else the failing
# step's own status.
set -eu

usage() {
    echo "usage: $0 <target folder> [build bin folder]" >&2
    exit 1
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
target=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
bin=${2:-$source_dir/build/release/bin}

[ -d "$bin" ] || { echo "$0: build bin folder $bin does not exist" >&2; exit 1; }
bin=$(cd "$bin" && pwd)

files="SS ssadmin mkss SSAPI.so libqgtpgstore.so"
for f in $files; do
    [ -f "$bin/$f" ] || { echo "$0: $bin/$f is missing; build the targets SS, ssadmin, mkss, SSAPI and qgtpgstore first" >&2; exit 1; }
done

# SourceSafe's Explorer comes along when it was built (it is made from the
# add-in's explorer, so a build of the stand-in alone has none).
if [ -f "$bin/SSEXP" ]; then files="$files SSEXP"; fi

mkdir -p "$target"
target=$(cd "$target" && pwd)

# The programs find their libraries beside them ($ORIGIN): take every one the
# build resolves inside its own bin folder.
libraries=$(for f in $files; do ldd "$bin/$f"; done |
    awk -v bin="$bin/" '$2 == "=>" && index($3, bin) == 1 { print $3 }' | sort -u)

for f in $files $libraries; do
    name=$(basename "$f")
    # Through a temporary name and a rename, so a program that is running
    # from the target folder keeps its old file intact.
    cp -p "$bin/$name" "$target/.$name.new"
    mv -f "$target/.$name.new" "$target/$name"
done

"$target/ssadmin" register "$target"
echo "SourceSafe installed in $target"
