#!/usr/bin/env bash
# Installs every Debian 12 package the program, its tests and its benchmarks need.
# Safe to run again: apt is only called when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format file dpkg-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql libqt6charts6-dev qt6-l10n-tools qt6-translations-l10n
  libqt6opengl6-dev libgl-dev
  libsodium-dev libxlsxwriter-dev libminizip-dev zlib1g-dev libkainjow-mustache-dev libpq-dev libsqlcipher-dev
  postgresql-15 postgresql-client-15 postgresql-contrib
  fonts-noto-ui-core fonts-noto-core
  xvfb xauth x11-utils imagemagick poppler-utils openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this script as root (or with sudo) to install them." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The private database servers run as a dedicated system account when the
# program or the tests are started as root (PostgreSQL refuses to run as root).
if [ "$(id -u)" -eq 0 ] && ! id zzdb >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin zzdb
fi
