#!/usr/bin/env bash
# Knowledge-base benchmark: 100 000 frames with three connections each,
# written and read back on an SQLite file and on a throwaway local
# PostgreSQL cluster (as the tests start it).
#   bench/kb.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-100000}
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIE_TESTS=OFF >/dev/null
cmake --build build/release --target kb_bench KTV_CheckDB_MSAccess -j"$(nproc)" >/dev/null
bin=build/release/module/kb/kb_bench modules=$PWD/build/release/module/Modules/
work=$(mktemp -d /tmp/kbbench-XXXXXX)
pg=/tmp/kbbench-pg-$$
trap 'sh scripts/pg_throwaway.sh stop "$pg" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$bin" "$modules" sqlite "$work/kb.mdb" "$n"
if sh scripts/pg_throwaway.sh start "$pg"; then
  QT_QPA_PLATFORM=offscreen "$bin" "$modules" psql \
    "Provider=PostgreSQL;Host=$pg/sock;Port=5432;User ID=postgres;Data Source=postgres" "$n"
else
  echo "psql    skipped: no PostgreSQL server binaries"
fi
