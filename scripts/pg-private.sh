#!/usr/bin/env bash
# A private PostgreSQL 15 instance for the tests and benchmarks.
#   source scripts/pg-private.sh; pg_private_start; ...; pg_private_stop
# Exports ZZ_TEST_PGHOST (the socket folder) and ZZ_TEST_PGPORT. The server
# listens on its socket and on 127.0.0.1 (password logins over TCP use
# scram-sha-256; socket logins use the operating-system user).
PG_BIN=/usr/lib/postgresql/15/bin

# Run from "/" so that the server account, which cannot read root's folders,
# does not complain that it cannot change into the caller's folder.
_pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u zzdb -- "$@"); else "$@"; fi
}

pg_private_start() {
  local dir port me
  dir=$(mktemp -d /tmp/zz-pg.XXXXXX)
  chmod 755 "$dir"
  me=$(id -un)
  [ "$(id -u)" -eq 0 ] && chown zzdb "$dir"
  _pg_as_owner "$PG_BIN/initdb" -D "$dir/data" -U "$me" -E UTF8 --locale=C.UTF-8 \
    --auth-local=peer --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    return 1
  }
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then break; fi
  done
  _pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || {
    cat "$dir/server.log" >&2
    return 1
  }
  # ZZ_TEST_SCRATCH_SERVER: the test programs need not drop their databases,
  # since the whole server is removed when it stops.
  export ZZ_PG_DIR="$dir" ZZ_TEST_PGHOST="$dir" ZZ_TEST_PGPORT="$port" ZZ_TEST_SCRATCH_SERVER=1
}

pg_private_stop() {
  [ -n "${ZZ_PG_DIR:-}" ] || return 0
  _pg_as_owner "$PG_BIN/pg_ctl" -D "$ZZ_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$ZZ_PG_DIR"
  unset ZZ_PG_DIR ZZ_TEST_SCRATCH_SERVER
}
