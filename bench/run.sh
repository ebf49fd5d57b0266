#!/usr/bin/env bash
# Benchmarks: runs each program of bench/programs with the release shell,
# one warm-up and N timed whole-process runs (default 5), and prints the
# median wall time, the peak resident memory, the rules fired and whether
# the RESULT line is the expected one, next to the targets.
#   bench/run.sh [-n RUNS] [PROGRAM...]      e.g. bench/run.sh manners-64 join3-20000
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
if [ "${1:-}" = "-n" ]; then runs=$2; shift 2; fi
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIE_TESTS=OFF >/dev/null
cmake --build build/release --target ie -j"$(nproc)" >/dev/null
ie=build/release/cli/ie

printf '%-26s %9s %8s %9s %8s %9s  %s\n' program median_s target rss_MiB ref_MiB fired result
while IFS='|' read -r prog expected target refmem; do
  case "$prog" in '#'*|'') continue ;; esac
  name=${prog%.clp}
  if [ $# -gt 0 ]; then
    keep=0; for want in "$@"; do [ "$want" = "$name" ] && keep=1; done
    [ $keep = 1 ] || continue
  fi
  out=$(mktemp)
  "$ie" "bench/programs/$prog" >"$out" 2>&1 || true   # warm-up
  times=(); peak=0
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o "$out.time" "$ie" "bench/programs/$prog" >"$out" 2>&1 || true
    read -r secs kib <"$out.time"
    times+=("$secs")
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}')
  result=$(tr -d '\r' <"$out" | grep -m1 '^RESULT' || true)
  fired=$(tr -d '\r' <"$out" | grep -A1 '^RESULT' | tail -n1)
  verdict=ok; [ "$result" = "$expected" ] || verdict="WRONG: ${result:-no RESULT line}"
  printf '%-26s %9s %8s %9.1f %8s %9s  %s\n' "$name" "$median" "$target" "$(awk -v k="$peak" 'BEGIN{print k/1024}')" \
    "$refmem" "$fired" "$verdict"
  rm -f "$out" "$out.time"
done <bench/expected.txt
