#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
pk="g++ cmake ninja-build libgtest-dev libbenchmark-dev libreadline-dev libsqlite3-dev clang libclang-rt-14-dev"
if ! dpkg -s $pk >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $pk
fi
