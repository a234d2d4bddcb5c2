#!/usr/bin/env bash
# Builds the Debian package of the program from the build tree and checks it.
#   bash scripts/package.sh [--no-lintian]
# Prints the path of the .deb on its last line. lintian runs unless
# --no-lintian is given (the tests' quick check leaves it out).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${ZZ_BUILD_DIR:-$here/build}"
lintian=1
for arg in "$@"; do
  case "$arg" in
    --no-lintian) lintian=0 ;;
    *) echo "Unknown option: $arg" >&2; exit 2 ;;
  esac
done

"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

out="$build/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB >/dev/null)
deb=$(ls "$out"/zuzuduzar_*.deb)
bash "$here/scripts/check-package.sh" "$deb"

if ((lintian)); then
  if ! command -v lintian >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null
  fi
  # Errors fail the package; warnings are printed for the record.
  lintian --fail-on error --tag-display-limit 0 "$deb"
fi
echo "$deb"
