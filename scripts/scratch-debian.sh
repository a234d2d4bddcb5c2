# Shared by the scratch-system checks (fresh-check.sh, package-check.sh):
# bootstraps Debian 12 into a scratch folder, mounts what programs inside need,
# and always unmounts and removes it again. The caller sets keep (0/1), scratch
# (may be empty), mirror and, when wanted, scratch_prefix before sourcing.
[ -n "$scratch" ] || scratch=$(mktemp -d "/var/tmp/${scratch_prefix:-zz-fresh}.XXXXXX")
root="$scratch/rootfs"
mkdir -p "$root"

started=$SECONDS
stamp() { printf '%-34s %5d s\n' "$1" "$2"; }
say() { printf '\n=== %s\n' "$*"; }

mounted=()
mount_in() { # mount_in <what> <where under root> [mount options...]
  local what=$1 where=$root$2
  shift 2
  mkdir -p "$where"
  mount "$@" "$what" "$where"
  mounted+=("$where")
}

# Everything still running inside the scratch system (the program's local
# database server keeps running after the program ends, as it should).
stop_processes_inside() {
  local pid link
  for _ in 1 2 3; do
    local found=0
    for link in /proc/[0-9]*/root; do
      pid=${link#/proc/}; pid=${pid%/root}
      if [ "$(readlink "$link" 2>/dev/null)" = "$root" ]; then
        kill -KILL "$pid" 2>/dev/null && found=1
      fi
    done
    ((found)) || break
    sleep 1
  done
}

cleanup() {
  local rc=$?
  stop_processes_inside
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  if ((keep)); then
    echo "${0##*/}: the scratch system stays in $scratch"
  elif ! grep -q " $scratch/" /proc/mounts; then
    rm -rf "$scratch"
  else
    echo "${0##*/}: something is still mounted under $scratch; not removing it" >&2
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

in_root() { chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1"; }

say "bootstrapping Debian 12 into $root"
t=$SECONDS
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 || {
  tail -30 "$scratch/debootstrap.log" >&2
  exit 1
}
bootstrap_s=$((SECONDS - t))
mount_in proc /proc -t proc
mount_in sysfs /sys -t sysfs
mount_in devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666
mount_in tmpfs /dev/shm -t tmpfs -o mode=1777
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/hosts "$root/etc/hosts"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES

# wait_for_window_inside <title> <pid>: waits (up to 15 minutes, while <pid>
# lives) until the program "zuzuduzar" running inside the scratch system shows
# a window with that title; sets display and xauth to the program's display.
# xdotool must be installed inside.
wait_for_window_inside() {
  local title=$1 watch=$2 pid env_of
  for _ in $(seq 1 900); do
    # The program's display is whatever xvfb-run chose: read it from the
    # program's own environment.
    pid=$(pgrep -n -x zuzuduzar || true)
    if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/root")" = "$root" ]; then
      env_of=$(tr '\0' '\n' <"/proc/$pid/environ")
      display=$(sed -n 's/^DISPLAY=//p' <<<"$env_of")
      xauth=$(sed -n 's/^XAUTHORITY=//p' <<<"$env_of")
      if [ -n "$display" ] && in_root "DISPLAY=$display XAUTHORITY=$xauth xdotool search --name '$title'" >/dev/null 2>&1; then
        return 0
      fi
    fi
    kill -0 "$watch" 2>/dev/null || return 1
    sleep 1
  done
  return 1
}
