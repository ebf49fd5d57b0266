#!/usr/bin/env bash
# Builds everything and runs every test (installing what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure --timeout 300 -j"$(nproc)"
