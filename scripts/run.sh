#!/usr/bin/env bash
# Installs what is needed, builds, prepares the embedded default database with
# demo data (first run only) and starts the program.
#   bash scripts/run.sh [--headless] [program options...]
# --headless starts the program on a virtual display of its own (Xvfb), for a
# machine without a screen: nothing else needs to be installed first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
headless=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--headless" ]; then headless=1; else args+=("$arg"); fi
done

"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
program="${ZZ_BUILD_DIR:-$here/build}/src/app/zuzuduzar"
"$program" --demo-data

if ((headless)); then
  echo "Starting the program on a virtual display (Xvfb, 1280x800)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$program" "${args[@]}"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: the program needs a graphical session (X11 or Wayland)." >&2
  echo "On a machine without a screen, start it on a virtual display instead:" >&2
  echo "  bash scripts/run.sh --headless" >&2
  exit 1
fi
exec "$program" "${args[@]}"
