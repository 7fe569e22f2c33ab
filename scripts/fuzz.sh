#!/usr/bin/env bash
# Builds the parsers' fuzz targets (preset "fuzz": clang, libFuzzer, address
# and undefined-behaviour sanitizers) and runs them.
#
#   scripts/fuzz.sh                   every target, 30 seconds each
#   scripts/fuzz.sh form_text 600     one target for ten minutes
#   scripts/fuzz.sh -j 2 all 25       two targets at a time (CI)
#   scripts/fuzz.sh --list            the targets
#
# Each target starts from its seeds (fuzz/seeds/<target> and the shared test
# data) plus what earlier runs found, kept in build/fuzz/corpus/<target>. A
# crash, a hang (an input that runs longer than FUZZ_TIMEOUT seconds, 10 by
# default: the machine may be busy), an allocation over 256 MB or a leak
# stops the run; the input is kept in build/fuzz/findings/<target>/ and the
# script exits non-zero. Reproduce one with
#   build/fuzz/bin/fuzz_<target> build/fuzz/findings/<target>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=1
if [ "${1:-}" = "-j" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [-j N] [TARGET|all|--list] [SECONDS]" >&2; exit 2; }
  jobs="$2"
  shift 2
fi
what="${1:-all}"
seconds="${2:-30}"
timeout="${FUZZ_TIMEOUT:-10}"
case "$seconds" in ''|*[!0-9]*) echo "SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
manifest=build/fuzz/fuzz-targets.txt
mapfile -t names < <(cut -f1 "$manifest")

if [ "$what" = "--list" ]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
if [ "$what" = "all" ]; then
  selected=("${names[@]}")
else
  grep -q "^$what	" "$manifest" || { echo "no fuzz target '$what' (try --list)" >&2; exit 2; }
  selected=("$what")
fi

cmake --build --preset fuzz -j"$(nproc)" --target "${selected[@]/#/fuzz_}"

# Runs one target; its output goes to build/fuzz/logs/<target>.log.
run_one() {
  local name="$1" dict seeds line
  line="$(grep "^$name	" "$manifest")"
  dict="$(cut -f2 <<<"$line")"
  seeds="$(cut -f3 <<<"$line")"
  local corpus="build/fuzz/corpus/$name" findings="build/fuzz/findings/$name"
  mkdir -p "$corpus" "$findings" build/fuzz/logs
  local args=(-max_total_time="$seconds" -max_len=65536 -timeout="$timeout"
              -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$findings/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  local dirs=("$corpus")
  if [ -n "$seeds" ]; then
    IFS=: read -r -a more <<<"$seeds"
    dirs+=("${more[@]}")
  fi
  if build/fuzz/bin/"fuzz_$name" "${args[@]}" "${dirs[@]}" >"build/fuzz/logs/$name.log" 2>&1; then
    echo "$name: $(grep -E '^#[0-9]+.*DONE' "build/fuzz/logs/$name.log" | tail -1 | sed 's/^#\([0-9]*\)\s*DONE\s*/\1 runs, /')"
  else
    echo "$name: FINDING, see build/fuzz/logs/$name.log and $findings/" >&2
    grep -E '^==[0-9]+==ERROR|^SUMMARY|deadly signal|Test unit written' "build/fuzz/logs/$name.log" >&2 || true
    return 1
  fi
}

failed=0
running=0
for name in "${selected[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
