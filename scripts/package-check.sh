#!/usr/bin/env bash
# Checks the Debian package as an office meets it: bootstraps a fresh Debian 12
# into a scratch folder, installs the package with apt (which pulls in every
# dependency from the Debian mirror), then, as a normal user on a virtual
# display with a window manager, starts the program from its desktop entry
# until the login window is shown, and saves a screenshot of it. Needs root;
# takes about 10 minutes, so it is not part of CI.
#
#   sudo bash scripts/package-check.sh [--keep] [--scratch DIR] [--shot FILE] [DEB]
#
#   DEB           the package (default: the newest build/package/zuzuduzar_*.deb)
#   --shot FILE   where to save the screenshot (default: package-check.png here)
#   --keep        leave the scratch system in place
#   --scratch DIR where to bootstrap (default: a new folder under /var/tmp)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
keep=0
scratch=""
shot="$PWD/package-check.png"
deb=""
while (($#)); do
  case $1 in
  --keep) keep=1 ;;
  --scratch) scratch=$2; shift ;;
  --shot) shot=$2; shift ;;
  -*) echo "unknown option $1" >&2; exit 2 ;;
  *) deb=$1 ;;
  esac
  shift
done
[ -n "$deb" ] || deb=$(ls -t "$here"/build/package/zuzuduzar_*.deb 2>/dev/null | head -1 || true)
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "package-check: no package; build one with: bash scripts/package.sh" >&2
  exit 2
fi
mirror=${ZZ_DEBIAN_MIRROR:-http://deb.debian.org/debian}
login_title="Enter User Name & Password"
user=clerk

if [ "$(id -u)" -ne 0 ]; then
  echo "package-check: run as root (debootstrap and chroot need it)" >&2
  exit 1
fi
scratch_prefix=zz-package
# shellcheck source=scratch-debian.sh
source "$here/scripts/scratch-debian.sh"

say "installing $(basename "$deb") with apt"
t=$SECONDS
cp "$deb" "$root/tmp/"
in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb") >/dev/null"
install_s=$((SECONDS - t))
in_root "dpkg -s zuzuduzar | sed -n 's/^Version: /installed version /p'; id zzdb"

say "starting the program from its desktop entry as the normal user '$user'"
t=$SECONDS
# A desktop for the check: a virtual display, a window manager, a launcher that
# reads desktop entries (gio), and xdotool and ImageMagick to look at the screen.
in_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth openbox libglib2.0-bin xdotool imagemagick >/dev/null"
in_root "id $user >/dev/null 2>&1 || useradd --create-home --shell /bin/bash $user"
in_root "cd ~$user && exec runuser -u $user -- env HOME=/home/$user xvfb-run -a -s '-screen 0 1280x800x24' \
  sh -c 'openbox & sleep 1; gio launch /usr/share/applications/zuzuduzar.desktop; sleep 100000'" \
  >"$scratch/run.log" 2>&1 &
run_pid=$!
found=0
if wait_for_window_inside "$login_title" "$run_pid"; then found=1; fi
run_s=$((SECONDS - t))
if ((found)); then
  sleep 2
  in_root "DISPLAY=$display XAUTHORITY=$xauth import -window root /tmp/package-check.png"
  cp "$root/tmp/package-check.png" "$shot"
  owner=$(in_root "ps -o user= -C zuzuduzar | head -1")
  server=$(in_root "ls -d /home/$user/.local/share/zuzuduzar/pgsql/*/PG_VERSION /home/$user/.local/share/zuzuduzar/pgsql/PG_VERSION 2>/dev/null | head -1")
fi
kill "$run_pid" 2>/dev/null || true

say "summary"
stamp "bootstrap Debian 12" "$bootstrap_s"
stamp "apt-get install of the package" "$install_s"
stamp "start until the login window" "$run_s"
stamp "package check in all" "$((SECONDS - started))"
if ((!found)); then
  echo "FAILED: no login window appeared; the program's output:"
  tail -40 "$scratch/run.log"
  exit 1
fi
echo "  the program runs as: ${owner:-?}"
echo "  its local database server: ${server:-not found under /home/$user/.local/share/zuzuduzar/pgsql}"
echo "  screenshot: $shot"
if [ "$owner" != "$user" ] || [ -z "$server" ]; then
  echo "FAILED: the program did not run as $user on a local server in the user's data folder"
  exit 1
fi
echo "PASSED: installed with apt on a fresh Debian 12, started from the desktop entry as '$user', login window shown"
