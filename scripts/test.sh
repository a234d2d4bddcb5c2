#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test against a private
# PostgreSQL instance that this script starts and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
# The core/UI wall and the formatting are part of every test run.
cmake --build "${ZZ_BUILD_DIR:-$here/build}" --target check_layers
"$here/scripts/check-format.sh"
# shellcheck source=pg-private.sh
source "$here/scripts/pg-private.sh"
pg_private_start
trap pg_private_stop EXIT
cd "${ZZ_BUILD_DIR:-$here/build}"
ctest --output-on-failure --timeout 1800 "$@"
