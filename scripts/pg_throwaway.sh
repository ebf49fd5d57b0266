#!/bin/sh
# A throwaway PostgreSQL cluster for the knowledge-base tests.
# usage: pg_throwaway.sh start|stop STATEDIR   (a short folder in /tmp; holds data/, sock/, log)
# Exit status 77 when the server binaries are absent (the tests skip).
set -eu
PGBIN=${PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
st=$2 port=${PGPORT_TEST:-5432}
[ -x "$PGBIN/pg_ctl" ] || { echo "pg_throwaway: no PostgreSQL server binaries, skipping" >&2; exit 77; }
if [ "$(id -u)" = 0 ]; then
  # The server refuses to run as root: it runs as an unprivileged user.
  u=${PG_TEST_USER:-postgres}; id "$u" >/dev/null 2>&1 || u=nobody
  as() { setpriv --reuid="$u" --regid="$(id -g "$u")" --clear-groups -- "$@"; }
else
  as() { "$@"; }
fi
stop() { [ -f "$st/data/postmaster.pid" ] && (cd /; as "$PGBIN/pg_ctl" -D "$st/data" -m "$1" -w -s stop) || true; rm -rf "$st"; }
case $1 in
start)
  stop immediate
  mkdir -p "$st/sock"; [ "$(id -u)" != 0 ] || chown -R "$u" "$st"; cd "$st"
  as "$PGBIN/initdb" -D "$st/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 -N >"$st/initdb.log"
  as "$PGBIN/pg_ctl" -D "$st/data" -l "$st/log" -w -t 30 -s start -o "-k $st/sock -p $port -c listen_addresses= \
     -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  "$PGBIN/pg_isready" -q -h "$st/sock" -p "$port" -U postgres -t 10 ;;
stop) stop fast ;;
*) echo "usage: $0 start|stop STATEDIR" >&2; exit 2 ;;
esac
