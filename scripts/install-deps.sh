#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# dbus and the PostgreSQL server are on the base image; they are guarded
# rather than named, so a pending update never upgrades them on a live machine.
set -euo pipefail
pk="g++ cmake ninja-build libgtest-dev libbenchmark-dev libreadline-dev libsqlite3-dev clang libclang-rt-14-dev
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql xvfb xauth x11-utils imagemagick fonts-dejavu-core"
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
updated=
install() {
  [ -n "$updated" ] || { $SUDO apt-get update -qq; updated=1; }
  $SUDO apt-get install -y -qq --no-install-recommends "$@"
}
dpkg -s $pk >/dev/null 2>&1 || install $pk
command -v dbus-run-session >/dev/null || install dbus-daemon
ls /usr/lib/postgresql/*/bin/pg_ctl >/dev/null 2>&1 || install postgresql
