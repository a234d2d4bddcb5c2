#!/usr/bin/env bash
# Prepares a PostgreSQL 15 server for several workstations on a local network:
# the application role (log-in with a password, scram-sha-256, no superuser
# rights), its database, the pg_hba.conf line that lets the subnet's
# workstations in with that role and password only, and the schema brought up
# to date once by the program itself. Run as root on the server; safe to run
# again (it changes only what is missing or different).
#
#   sudo bash scripts/lan-server.sh --subnet 192.168.1.0/24 [--database Zuzuduzar] [--role zuzuduzar_app]
#
# The role's password is read from ZZ_APP_PASSWORD, else asked for twice; it is
# never written to a file or shown. Other options:
#   --host DIR        the server's socket folder (default: Debian's cluster 15/main,
#                     installed and started when missing)
#   --port N          the server's port (default 5432)
#   --os-user NAME    the operating-system account of the server (default postgres)
#   --tcp-host ADDR   the address the schema is migrated through (default 127.0.0.1)
# ZZ_PROGRAM names the program that migrates the schema (default: zuzuduzar on the
# PATH, else the build tree's program).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

subnet=""
database=Zuzuduzar
role=zuzuduzar_app
host=""
port=5432
os_user=postgres
tcp_host=127.0.0.1
while (($#)); do
  case $1 in
  --subnet) subnet=$2; shift ;;
  --database) database=$2; shift ;;
  --role) role=$2; shift ;;
  --host) host=$2; shift ;;
  --port) port=$2; shift ;;
  --os-user) os_user=$2; shift ;;
  --tcp-host) tcp_host=$2; shift ;;
  *) echo "lan-server: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

fail() { echo "lan-server: $*" >&2; exit 1; }
[ -n "$subnet" ] || fail "name the workstations' subnet, e.g. --subnet 192.168.1.0/24"
# Only plain values reach the server's files and statements.
[[ $subnet =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}/[0-9]{1,2}$ || $subnet =~ ^[0-9a-fA-F:]+/[0-9]{1,3}$ ]] ||
  fail "the subnet must be an address with a prefix length, e.g. 192.168.1.0/24"
[[ $database =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || fail "the database name may hold letters, digits and _ only"
[[ $role =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || fail "the role name may hold letters, digits and _ only"
[[ $port =~ ^[0-9]+$ ]] || fail "the port must be a number"
[ "$(id -u)" -eq 0 ] || [ "$(id -un)" = "$os_user" ] || fail "run as root (or as $os_user)"

password=${ZZ_APP_PASSWORD:-}
if [ -z "$password" ]; then
  read -r -s -p "Password for the role $role: " password; echo
  read -r -s -p "The same password again: " again; echo
  [ "$password" = "$again" ] || fail "the two passwords differ"
fi
[ ${#password} -ge 8 ] || fail "the password needs at least 8 characters"

as_server() { if [ "$(id -un)" = "$os_user" ]; then "$@"; else (cd / && runuser -u "$os_user" -- "$@"); fi; }

restart_cluster=0
if [ -z "$host" ]; then
  if ! dpkg-query -W -f='${Status}' postgresql-15 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends postgresql-15 postgresql-contrib >/dev/null
  fi
  pg_ctlcluster 15 main status >/dev/null 2>&1 || pg_ctlcluster 15 main start
  host=/var/run/postgresql
  restart_cluster=1
fi

psql_admin() { as_server psql -X -q -v ON_ERROR_STOP=1 -h "$host" -p "$port" -d postgres "$@"; }

# Role and database. The password travels on psql's standard input, not on a
# command line another user could read.
quoted_password=${password//\\/\\\\}
quoted_password=${quoted_password//\'/\'\'}
psql_admin <<SQL
\set role '$role'
\set database '$database'
\set password '$quoted_password'
SET password_encryption = 'scram-sha-256';
SELECT format('CREATE ROLE %I LOGIN', :'role')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'role') \gexec
SELECT format('ALTER ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD %L',
              :'role', :'password') \gexec
SELECT format('CREATE DATABASE %I OWNER %I ENCODING %L LOCALE %L TEMPLATE template0',
              :'database', :'role', 'UTF8', 'C.UTF-8')
 WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'database') \gexec
SELECT format('REVOKE ALL ON DATABASE %I FROM PUBLIC', :'database') \gexec
SELECT format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', :'database', :'role') \gexec
SQL
echo "lan-server: role $role and database $database are ready"

# The server listens on the network and asks for scram passwords.
settings_changed=0
if ((restart_cluster)); then
  current=$(psql_admin -A -t -c "SHOW listen_addresses")
  if [ "$current" != "*" ]; then
    psql_admin -c "ALTER SYSTEM SET listen_addresses = '*'"
    settings_changed=1
  fi
fi
psql_admin -c "ALTER SYSTEM SET password_encryption = 'scram-sha-256'"

# Memory for a server of its own: a quarter of the machine's memory for shared
# buffers (at most 8 GB) instead of the 128 MB default, which a register of a
# million persons outgrows. A size the administrator already chose stays.
if ((restart_cluster)) && [ "$(psql_admin -A -t -c "SELECT pg_size_bytes(current_setting('shared_buffers')) = 128 * 1024 * 1024")" = "t" ]; then
  memory_mb=$(($(awk '/^MemTotal:/ {print $2}' /proc/meminfo) / 1024))
  buffers_mb=$((memory_mb / 4))
  ((buffers_mb > 8192)) && buffers_mb=8192
  ((buffers_mb < 128)) && buffers_mb=128
  maintenance_mb=$((memory_mb / 16))
  ((maintenance_mb > 1024)) && maintenance_mb=1024
  ((maintenance_mb < 64)) && maintenance_mb=64
  psql_admin -c "ALTER SYSTEM SET shared_buffers = '${buffers_mb}MB'" \
    -c "ALTER SYSTEM SET effective_cache_size = '$((memory_mb / 2))MB'" \
    -c "ALTER SYSTEM SET maintenance_work_mem = '${maintenance_mb}MB'" \
    -c "ALTER SYSTEM SET max_wal_size = '4GB'"
  settings_changed=1
fi

hba=$(psql_admin -A -t -c "SHOW hba_file")
line="host    $database    $role    $subnet    scram-sha-256"
if ! grep -qxF "$line" "$hba"; then
  printf '# zuzuduzar workstations (scripts/lan-server.sh)\n%s\n' "$line" >>"$hba"
  echo "lan-server: added to $hba: $line"
fi
if ((settings_changed)); then
  pg_ctlcluster 15 main restart
  echo "lan-server: the server was restarted for its new settings"
else
  psql_admin -c "SELECT pg_reload_conf()" >/dev/null
fi

# The schema, migrated once by the program through a connection file of its own.
program=${ZZ_PROGRAM:-}
if [ -z "$program" ]; then
  program=$(command -v zuzuduzar || true)
  [ -n "$program" ] || program="$here/build/src/app/zuzuduzar"
fi
[ -x "$program" ] || fail "the program was not found (install the package, or set ZZ_PROGRAM)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Config"
printf '%s\n%s\n%s\n%s\n%s\n%s\n' "$tcp_host:$port" 0 "$role" "" "." "$database" >"$work/Config/Set_Contact.ini"
# The migration logs in over TCP from this machine: when the subnet does not
# cover that address, let it in too.
probe=$(PGPASSWORD="$password" psql -X -A -t -h "$tcp_host" -p "$port" -U "$role" -d "$database" -c "SELECT 1" 2>&1 || true)
if [ "$probe" != "1" ]; then
  local_line="host    $database    $role    $tcp_host/32    scram-sha-256"
  grep -qxF "$local_line" "$hba" || printf '%s\n' "$local_line" >>"$hba"
  psql_admin -c "SELECT pg_reload_conf()" >/dev/null
fi
PGPASSWORD="$password" ZZ_DATA_DIR="$work" "$program" --migrate

cat <<DONE
lan-server: done. On each workstation, the connection file (Config/Set_Contact.ini in the data folder)
names this server:
  line 1: <this server's address>:$port
  line 2: 0                       (log in with a user name and password)
  line 3: $role
  line 4: the role's password     (written scrambled by the program's connection window)
  line 6: $database
DONE
