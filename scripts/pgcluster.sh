# shellcheck shell=bash
# Local PostgreSQL clusters for ./quiv: a throwaway one per test run, and the private one in the
# user's data folder. Both listen on a Unix socket only, in a folder that only the cluster's owner
# may enter. The private one trusts whoever reaches its socket; the throwaway one also checks the
# peer's user (see pg_peer_only). Sourced by ./quiv (set -euo pipefail).

QUIV_PGPORT=5439 # only names the socket file; unusual, so it never meets a system server's

# The server binaries. Debian keeps them off the PATH, and its pg_config --bindir names the
# client's folder, so look for the newest installed server first.
pg_bindir() {
  local initdb
  initdb=$(printf '%s\n' /usr/lib/postgresql/*/bin/initdb | sort -V | tail -n 1)
  [[ -x $initdb ]] || initdb="$(pg_config --bindir 2>/dev/null || true)/initdb"
  if [[ ! -x $initdb ]]; then
    echo "quiv: no PostgreSQL server found (initdb)" >&2
    return 1
  fi
  dirname "$initdb"
}

# initdb and pg_ctl refuse to run as root: then the cluster belongs to the postgres user.
pg_owner() {
  if ((EUID == 0)); then echo postgres; else id -un; fi
}

pg_as_owner() {
  if ((EUID == 0)); then
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

# pg_mkdir MODE DIR...: folders for the cluster's owner.
pg_mkdir() {
  local mode=$1
  shift
  mkdir -p "$@"
  chmod "$mode" "$@"
  if ((EUID == 0)); then chown postgres: "$@"; fi
}

# pg_init DATA SOCKETDIR [SETTING...]: a new cluster with its socket in SOCKETDIR, no TCP.
pg_init() {
  local data=$1 sock=$2
  shift 2
  pg_as_owner "$PG_BIN/initdb" -D "$data" -U "$(pg_owner)" --auth=trust -E UTF8 \
    --locale=C.UTF-8 --no-instructions >/dev/null
  {
    echo "listen_addresses = ''"
    echo "port = $QUIV_PGPORT"
    echo "unix_socket_directories = '${sock//\'/\'\'}'"
    printf '%s\n' "$@"
  } >>"$data/postgresql.conf"
}

# pg_peer_only DATA: only the cluster's owner may connect, as the owner's role, checked by the
# peer's user on the socket. As root the cluster belongs to postgres and root's tests and
# scripts connect as that role: root is the one other user let in.
pg_peer_only() {
  local data=$1 owner
  owner=$(pg_owner)
  printf '%s\n' "# Unix socket only; who may connect as which role is in pg_ident.conf." \
    "local all all peer map=quiv" >"$data/pg_hba.conf"
  {
    echo "quiv $owner $owner"
    if ((EUID == 0)); then echo "quiv root $owner"; fi
  } >"$data/pg_ident.conf"
}

pg_start() {
  local data=$1
  if ! pg_as_owner "$PG_BIN/pg_ctl" start -w -D "$data" -l "$data/server.log" >/dev/null; then
    tail -n 20 "$data/server.log" >&2 || true
    return 1
  fi
}

# The standard libpq environment for a cluster's socket and a database.
pg_export() {
  PGUSER=$(pg_owner)
  export PGHOST=$1 PGPORT=$QUIV_PGPORT PGUSER PGDATABASE=$2
}

# pg_sql DATABASE STATEMENT: runs one statement, prints the rows unaligned.
pg_sql() {
  PGOPTIONS='-c client_min_messages=warning' "$PG_BIN/psql" -X -q -A -t -v ON_ERROR_STOP=1 \
    -h "$PGHOST" -p "$PGPORT" -U "$PGUSER" -d "$1" -c "$2"
}

# pg_create_database NAME: creates it, saying so, unless it exists; then makes sure of citext.
pg_create_database() {
  if [[ -z $(pg_sql postgres "SELECT 1 FROM pg_database WHERE datname = '$1'") ]]; then
    pg_sql postgres "CREATE DATABASE $1"
    echo "created database $1"
  fi
  pg_sql "$1" "CREATE EXTENSION IF NOT EXISTS citext"
}

# A fresh cluster tuned for speed, not safety, and database quiv_test; exports PG*. A crash of
# it may lose commits it confirmed: the tests that stop a server abruptly make a durable cluster
# of their own (tests/soak/restart.sh).
# The caller removes it with pg_throwaway_down (trap it on EXIT before calling this).
pg_throwaway_up() {
  PG_BIN=$(pg_bindir)
  PG_TMP=$(mktemp -d -t quiv-pg.XXXXXX)
  # Only the owner enters the folders and the socket (root, who runs the tests then, passes
  # through anyway); the server also checks the peer.
  pg_mkdir 700 "$PG_TMP" "$PG_TMP/socket"
  pg_init "$PG_TMP/data" "$PG_TMP/socket" \
    "fsync = off" "synchronous_commit = off" "full_page_writes = off" \
    "max_connections = 200" "shared_buffers = 128MB" "unix_socket_permissions = 0700" \
    "shared_preload_libraries = 'pg_stat_statements'"
  pg_peer_only "$PG_TMP/data"
  pg_start "$PG_TMP/data"
  pg_export "$PG_TMP/socket" quiv_test
  pg_create_database quiv_test >/dev/null
}

pg_throwaway_down() {
  [[ -n ${PG_TMP-} ]] || return 0
  if [[ -f $PG_TMP/data/postmaster.pid ]]; then
    pg_as_owner "$PG_BIN/pg_ctl" stop -w -m immediate -D "$PG_TMP/data" >/dev/null 2>&1 || true
  fi
  rm -rf "$PG_TMP"
  PG_TMP=
}

# pg_init_password DATA SECRETS PASSWORD: a new cluster in DATA whose owner signs in with
# PASSWORD (scram-sha-256), handed to initdb through a file in SECRETS, the owner's only.
pg_init_password() {
  local data=$1 secrets=$2
  pg_mkdir 700 "$data" "$secrets"
  printf '%s\n' "$3" >"$secrets/owner.pw"
  if ((EUID == 0)); then chown postgres: "$secrets/owner.pw"; fi
  pg_as_owner "$PG_BIN/initdb" -D "$data" -U "$(pg_owner)" --auth=scram-sha-256 \
    --pwfile="$secrets/owner.pw" -E UTF8 --locale=C.UTF-8 --no-instructions >/dev/null
}

# pg_start_loopback DATA [SETTING...]: starts the cluster on 127.0.0.1 only, without a socket,
# on a free port it tries at random; sets PG_LOOPBACK_PORT. The settings follow its own in
# postgresql.conf.
pg_start_loopback() {
  local data=$1 candidate
  shift
  PG_LOOPBACK_PORT=0
  for _ in 1 2 3 4 5; do
    candidate=$((20000 + RANDOM % 30000))
    sed -i '/^# quiv loopback$/,$d' "$data/postgresql.conf"
    printf '%s\n' "# quiv loopback" "listen_addresses = '127.0.0.1'" "port = $candidate" \
      "unix_socket_directories = ''" "fsync = off" "synchronous_commit = off" "$@" \
      >>"$data/postgresql.conf"
    if pg_as_owner "$PG_BIN/pg_ctl" start -w -D "$data" -l "$data/server.log" >/dev/null 2>&1; then
      PG_LOOPBACK_PORT=$candidate
      return 0
    fi
  done
  tail -n 20 "$data/server.log" >&2 || true
  return 1
}

# As root the server runs as postgres, which cannot pass through /root (0700): let that one
# user through, rather than opening the folder to everyone.
pg_grant_reach() {
  local dir='' part parts
  IFS=/ read -ra parts <<<"${1#/}"
  for part in "${parts[@]}"; do
    dir+=/$part
    if ! runuser -u postgres -- test -x "$dir"; then
      setfacl -m u:postgres:x "$dir"
      echo "let the postgres user pass through $dir"
    fi
  done
}

# The private cluster in the user's data folder: created once, started when stopped, with
# database quiv; exports PG* for it and prints each thing it does.
pg_private_up() {
  local base=${XDG_DATA_HOME:-$HOME/.local/share}/quiv
  local data=$base/pgdata sock=$base/pgsocket
  PG_BIN=$(pg_bindir)
  # Trust authentication: only the owner may reach the socket.
  [[ -d $sock ]] || pg_mkdir 700 "$sock"
  if ((EUID == 0)); then pg_grant_reach "$base"; fi
  if [[ ! -f $data/PG_VERSION ]]; then
    [[ -d $data ]] || pg_mkdir 700 "$data"
    pg_init "$data" "$sock" "unix_socket_permissions = 0700"
    echo "initialised cluster at $data"
  fi
  pg_export "$sock" quiv
  if pg_as_owner "$PG_BIN/pg_ctl" status -D "$data" >/dev/null; then
    echo "server already running"
  else
    pg_start "$data"
    echo "started server on socket $sock/.s.PGSQL.$PGPORT (log $data/server.log)"
  fi
  pg_create_database quiv
}

# Stops the private cluster when it runs; its data stay for the next ./quiv run.
pg_private_down() {
  local data=${XDG_DATA_HOME:-$HOME/.local/share}/quiv/pgdata
  PG_BIN=$(pg_bindir)
  if [[ ! -f $data/PG_VERSION ]]; then
    echo "no private cluster at $data"
  elif pg_as_owner "$PG_BIN/pg_ctl" status -D "$data" >/dev/null; then
    pg_as_owner "$PG_BIN/pg_ctl" stop -w -m fast -D "$data" >/dev/null
    echo "stopped the server of $data"
  else
    echo "server not running"
  fi
}
