#!/usr/bin/env bash
# Lays out the project's C++ sources with clang-format (.clang-format at the
# root). With --check it changes nothing and lists the files that differ,
# exiting 1 when there are any (CTest runs it so).
#
#   scripts/format.sh            format every tracked .h/.cpp file
#   scripts/format.sh --check    report files that are not formatted
#   scripts/format.sh FILE...    format these files only
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$formatter" ] || { echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2; exit 2; }

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.h' '*.cpp')
fi

if [ $check -eq 0 ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi

# One run over every file; each difference is reported as "file:line:col: error: ...".
mapfile -t unformatted < <("$formatter" --dry-run --Werror "${files[@]}" 2>&1 \
                           | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  printf '%s\n' "${unformatted[@]}"
  echo "${#unformatted[@]} file(s) differ from .clang-format: run scripts/format.sh" >&2
  exit 1
fi
echo "every C++ file follows .clang-format"
