#!/usr/bin/env bash
# Benchmarks: runs each program of bench/programs with the release shell,
# one warm-up and N timed whole-process runs (default 5), and prints the
# median wall time, the peak resident memory, the rules fired and whether
# the RESULT line is the expected one, next to the targets.
#   bench/run.sh [-n RUNS] [PROGRAM...]          e.g. bench/run.sh manners-64 join3-20000
#
# With --peer, the same programs also run in the peer rule shell
# (`clips -f2 FILE`, Debian package clips) in interleaved pairs (peer, ours,
# peer, ours, ...), so that both sides see the same load. Each run is
# measured in CPU time (user + system of the child); the table shows the
# median of the per-pair ratios ours/peer, the best CPU time of each side,
# the peak resident memory of each side and the check of our RESULT line.
#   bench/run.sh --peer [-n RUNS] [PROGRAM...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
peer=
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    --peer) peer=clips; shift ;;
    *) break ;;
  esac
done
scripts/install-deps.sh
if [ -n "$peer" ] && ! command -v "$peer" >/dev/null; then
  echo "the peer shell '$peer' is missing: apt-get install clips" >&2
  exit 1
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIE_TESTS=OFF >/dev/null
cmake --build build/release --target ie -j"$(nproc)" >/dev/null
ie=$PWD/build/release/cli/ie
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one program once: "run SIDE PROGRAM" leaves the output in $work/SIDE.out
# and sets cpu (user + system seconds), wall (seconds) and kib (peak RSS).
run() {
  local side=$1 prog=$2
  local -a cmd=("$ie" "$prog")
  [ "$side" = peer ] && cmd=("$peer" -f2 "$prog")
  if [ -n "$precise" ]; then
    # CPU time to the microsecond (see bench/cputime.cpp).
    read -r cpu wall kib < <("$precise" "$work/$side.out" "${cmd[@]}" | tail -n1)
    cpu=$(awk -v c="$cpu" 'BEGIN{printf "%.4f", c}')
    return
  fi
  /usr/bin/time -f '%U %S %e %M' -o "$work/$side.time" "${cmd[@]}" </dev/null >"$work/$side.out" 2>&1 || true
  local user sys
  read -r user sys wall kib < <(tail -n1 "$work/$side.time")
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN{printf "%.3f", u + s}')
}
# /usr/bin/time prints CPU time in hundredths of a second: the runs are timed
# to the microsecond by bench/cputime.cpp instead (a ratio of 0.07 s to
# 0.12 s would otherwise move in steps of 0.04).
precise=$PWD/build/release/cputime
c++ -O2 -o "$precise" bench/cputime.cpp 2>/dev/null || precise=

median() { sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
mib() { awk -v k="$1" 'BEGIN{printf "%.1f", k/1024}'; }

# Our RESULT line against the expected one; sets result, fired and verdict.
check() {
  result=$(tr -d '\r' <"$work/ours.out" | grep -m1 '^RESULT' || true)
  fired=$(tr -d '\r' <"$work/ours.out" | grep -A1 '^RESULT' | tail -n1)
  verdict=ok; [ "$result" = "$1" ] || verdict="WRONG: ${result:-no RESULT line}"
}

if [ -n "$peer" ]; then
  printf '%-26s %6s %9s %9s %8s %8s  %s\n' program ratio ours_s peer_s our_MiB peer_MiB result
else
  printf '%-26s %9s %8s %9s %8s %9s  %s\n' program median_s target rss_MiB ref_MiB fired result
fi
while IFS='|' read -r file expected target refmem; do
  case "$file" in '#'*|'') continue ;; esac
  name=${file%.clp}
  if [ $# -gt 0 ]; then
    keep=0; for want in "$@"; do [ "$want" = "$name" ] && keep=1; done
    [ $keep = 1 ] || continue
  fi
  prog=bench/programs/$file
  if [ -n "$peer" ]; then
    run peer "$prog"; run ours "$prog"   # warm-up
    ratios=(); ours=(); peers=(); ourpeak=0; peerpeak=0
    for _ in $(seq "$runs"); do
      run peer "$prog"; peers+=("$cpu"); [ "$kib" -gt "$peerpeak" ] && peerpeak=$kib
      peercpu=$cpu
      run ours "$prog"; ours+=("$cpu"); [ "$kib" -gt "$ourpeak" ] && ourpeak=$kib
      ratios+=("$(awk -v o="$cpu" -v p="$peercpu" 'BEGIN{printf "%.3f", (p > 0 ? o / p : 0)}')")
    done
    check "$expected"
    printf '%-26s %6.2f %9s %9s %8s %8s  %s\n' "$name" "$(printf '%s\n' "${ratios[@]}" | median)" \
      "$(printf '%s\n' "${ours[@]}" | sort -g | head -n1)" "$(printf '%s\n' "${peers[@]}" | sort -g | head -n1)" \
      "$(mib "$ourpeak")" "$(mib "$peerpeak")" "$verdict"
  else
    run ours "$prog"   # warm-up
    times=(); peak=0
    for _ in $(seq "$runs"); do
      run ours "$prog"; times+=("$wall"); [ "$kib" -gt "$peak" ] && peak=$kib
    done
    check "$expected"
    printf '%-26s %9s %8s %9s %8s %9s  %s\n' "$name" "$(printf '%s\n' "${times[@]}" | median)" "$target" \
      "$(mib "$peak")" "$refmem" "$fired" "$verdict"
  fi
done <bench/expected.txt
