#!/usr/bin/env bash
# Builds the shell (installing what it needs) and runs it: with no
# arguments on the example expert system, else with the given arguments.
# With --module it builds and starts the module RI_Vador on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIE_TESTS=OFF >/dev/null
if [ "${1:-}" = "--module" ]; then
  shift
  cmake --build build/release --target RI_Vador -j"$(nproc)" >/dev/null
  exec build/release/module/app/RI_Vador "$@"
fi
cmake --build build/release --target ie -j"$(nproc)" >/dev/null
if [ $# -eq 0 ]; then
  set -- examples/animals.clp
fi
exec build/release/cli/ie "$@"
