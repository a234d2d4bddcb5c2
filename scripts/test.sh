#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test against a private
# PostgreSQL instance that this script starts and stops. Prints the time of
# each step.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

step() { # step <name> <command...>
  local name=$1 t=$SECONDS rc=0
  shift
  "$@" || rc=$?
  echo "== $name: $((SECONDS - t)) s"
  return "$rc"
}

step "install packages" "$here/scripts/install-deps.sh"
step "build" "$here/scripts/build.sh"
# The core/UI wall and the formatting are part of every test run.
step "layer and format checks" bash -c "cmake --build '${ZZ_BUILD_DIR:-$here/build}' --target check_layers && '$here/scripts/check-format.sh'"
# The Debian package is built from the same tree and its control fields and
# files are checked (lintian runs in scripts/package.sh itself, not here).
step "package" bash "$here/scripts/package.sh" --no-lintian
# shellcheck source=pg-private.sh
source "$here/scripts/pg-private.sh"
pg_private_start
trap pg_private_stop EXIT
cd "${ZZ_BUILD_DIR:-$here/build}"
step "tests" ctest --output-on-failure "$@"
