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

# A TCP port on 127.0.0.1 that nothing listens on.
_pg_free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then break; fi
  done
  echo "$port"
}

# The memory settings the program gives its own local server (ServerMemory in
# the common module): the tests and benchmarks run on what an office runs on.
_pg_memory_options() {
  local mb buffers maintenance
  mb=$(($(awk '/^MemTotal:/ {print $2}' /proc/meminfo) / 1024))
  buffers=$((mb / 4)); ((buffers > 2048)) && buffers=2048; ((buffers < 128)) && buffers=128
  maintenance=$((mb / 16)); ((maintenance > 512)) && maintenance=512; ((maintenance < 64)) && maintenance=64
  echo "-c shared_buffers=${buffers}MB -c effective_cache_size=$((mb / 2 > 512 ? mb / 2 : 512))MB" \
    "-c maintenance_work_mem=${maintenance}MB -c max_wal_size=4096MB"
}

# _pg_new_server <folder>: a new cluster in <folder>/data, started on its
# socket in <folder> and on 127.0.0.1 at a free port, which it prints.
_pg_new_server() {
  local dir=$1 port me
  mkdir -p "$dir"
  chmod 755 "$dir"
  me=$(id -un)
  [ "$(id -u)" -eq 0 ] && chown zzdb "$dir"
  _pg_as_owner "$PG_BIN/initdb" -D "$dir/data" -U "$me" -E UTF8 --locale=C.UTF-8 \
    --auth-local=peer --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    return 1
  }
  port=$(_pg_free_port)
  _pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 $(_pg_memory_options)" \
    start >/dev/null || {
    cat "$dir/server.log" >&2
    return 1
  }
  echo "$port"
}

pg_private_start() {
  local dir port
  dir=$(mktemp -d /tmp/zz-pg.XXXXXX)
  port=$(_pg_new_server "$dir") || return 1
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

# pg_private_pair_start <folder>: a primary server of its own (in
# <folder>/primary) and a streaming standby of it (read-only replica, in
# <folder>/standby), each on its socket folder and on 127.0.0.1; prints
# "<primary port> <standby port>". The standby streams over TCP as the
# replication role zz_replica, so its account needs no peer log-in.
pg_private_pair_start() {
  local dir=$1 primary_port standby_port secret
  mkdir -p "$dir"
  chmod 755 "$dir"
  primary_port=$(_pg_new_server "$dir/primary") || return 1
  secret=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  psql -X -q -v ON_ERROR_STOP=1 -h "$dir/primary" -p "$primary_port" -d postgres \
    -c "CREATE ROLE zz_replica LOGIN REPLICATION PASSWORD '$secret'" || return 1
  mkdir -p "$dir/standby"
  chmod 755 "$dir/standby"
  [ "$(id -u)" -eq 0 ] && chown zzdb "$dir/standby"
  PGPASSWORD=$secret "$PG_BIN/pg_basebackup" -h 127.0.0.1 -p "$primary_port" -U zz_replica \
    -D "$dir/standby/data" -X stream -c fast >"$dir/standby/basebackup.log" 2>&1 || {
    cat "$dir/standby/basebackup.log" >&2
    return 1
  }
  touch "$dir/standby/data/standby.signal"
  printf "primary_conninfo = 'host=127.0.0.1 port=%s user=zz_replica password=%s application_name=standby'\n" \
    "$primary_port" "$secret" >>"$dir/standby/data/postgresql.auto.conf"
  [ "$(id -u)" -eq 0 ] && chown -R zzdb "$dir/standby/data"
  chmod 700 "$dir/standby/data"
  standby_port=$(_pg_free_port)
  _pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/standby/data" -l "$dir/standby/server.log" -w -t 60 \
    -o "-k $dir/standby -p $standby_port -c listen_addresses=127.0.0.1 -c hot_standby=on -c max_connections=200" \
    start >/dev/null || {
    cat "$dir/standby/server.log" >&2
    return 1
  }
  echo "$primary_port $standby_port"
}

# pg_private_pair_stop <folder>: stops both servers and removes the folder.
pg_private_pair_stop() {
  local dir=$1 server
  for server in standby primary; do
    [ -d "$dir/$server/data" ] && _pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/$server/data" -m fast -w stop >/dev/null 2>&1
  done
  rm -rf "$dir"
}
