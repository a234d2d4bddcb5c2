#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test against a private
# PostgreSQL instance that this script starts and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
# shellcheck source=pg-private.sh
source "$here/scripts/pg-private.sh"
pg_private_start
trap pg_private_stop EXIT
cd "${ZZ_BUILD_DIR:-$here/build}"
ctest --output-on-failure --timeout 1800 "$@"
