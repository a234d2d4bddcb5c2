#!/usr/bin/env bash
# Installs what is needed, builds, prepares the embedded default database with
# demo data (first run only) and starts the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
program="${ZZ_BUILD_DIR:-$here/build}/src/app/zuzuduzar"
"$program" --demo-data
exec "$program" "$@"
