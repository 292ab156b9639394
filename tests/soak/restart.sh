#!/usr/bin/env bash
# The tests that stop the server abruptly, on a cluster of their own that writes every commit to
# disk before it confirms it (fsync, synchronous_commit and full-page writes on), unlike the test
# run's own cluster: there a confirmed commit may be lost by a crash, so such a test would pass
# or fail for the cluster's sake. The templates are built before the cluster is made durable,
# which only saves time.
#
# usage: restart.sh MAKE_TEMPLATES TEST_PROGRAM [ARG...]
#        restart.sh --restart DATA    (called by the tests) stops the server of the cluster in
#                                     DATA at once, as a crash would, and starts it again
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=scripts/pgcluster.sh
source "$src/scripts/pgcluster.sh"
PG_BIN=$(pg_bindir)

if [[ ${1-} == --restart ]]; then
  data=$2
  pg_as_owner "$PG_BIN/pg_ctl" stop -w -m immediate -D "$data" >/dev/null
  pg_start "$data"
  exit 0
fi

(($# >= 2)) || {
  echo "usage: restart.sh MAKE_TEMPLATES TEST_PROGRAM [ARG...]" >&2
  exit 2
}
templates=$1
shift

# Nothing of the test run's own cluster reaches this one's sessions.
unset PGHOST PGHOSTADDR PGPORT PGUSER PGDATABASE PGPASSWORD PGPASSFILE PGSERVICE PGOPTIONS

dir=$(mktemp -d -t quiv-durable.XXXXXX)
cleanup() {
  if [[ -f $dir/data/postmaster.pid ]]; then
    pg_as_owner "$PG_BIN/pg_ctl" stop -w -m immediate -D "$dir/data" >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

pg_mkdir 700 "$dir" "$dir/socket"
pg_init "$dir/data" "$dir/socket" "fsync = off" "synchronous_commit = off" \
  "full_page_writes = off" "max_connections = 100" "unix_socket_permissions = 0700"
pg_peer_only "$dir/data"
pg_start "$dir/data"
pg_export "$dir/socket" quiv_test
pg_create_database quiv_test >/dev/null
"$templates"

# Durable from here on: the later lines of the configuration hold.
pg_as_owner "$PG_BIN/pg_ctl" stop -w -m fast -D "$dir/data" >/dev/null
printf '%s\n' "fsync = on" "synchronous_commit = on" "full_page_writes = on" \
  >>"$dir/data/postgresql.conf"
pg_start "$dir/data"

QUIV_RESTART_SCRIPT=$(readlink -f "${BASH_SOURCE[0]}") QUIV_RESTART_DATA=$dir/data "$@"
