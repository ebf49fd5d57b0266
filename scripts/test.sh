#!/usr/bin/env bash
# Builds everything and runs every test (installing what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Windows are tested offscreen; Qt wants a private runtime folder.
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
  export XDG_RUNTIME_DIR="$(mktemp -d)"; chmod 700 "$XDG_RUNTIME_DIR"
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure --timeout 300 -j"$(nproc)"
