#!/usr/bin/env bash
# Checks the README's two commands on a fresh Debian 12 system, as a new user
# meets them: bootstraps Debian 12 (bookworm) into a scratch folder, clones
# this repository into it, runs the test command exactly as the README writes
# it, then the headless run command until the login window exists, and cleans
# up. Prints the time of every step. Needs root and Debian's package mirror;
# takes about 40 minutes on 2 cores, so it is not part of CI.
#
#   sudo bash scripts/fresh-check.sh [--keep] [--scratch DIR] [--ref REF]
#
#   --keep        leave the scratch system in place (for a look after a failure)
#   --scratch DIR where to bootstrap (default: a new folder under /var/tmp)
#   --ref REF     the commit to check (default: HEAD of this repository)
# ZZ_DEBIAN_MIRROR names another mirror (default http://deb.debian.org/debian).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
keep=0
scratch=""
ref=HEAD
while (($#)); do
  case $1 in
  --keep) keep=1 ;;
  --scratch) scratch=$2; shift ;;
  --ref) ref=$2; shift ;;
  *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
mirror=${ZZ_DEBIAN_MIRROR:-http://deb.debian.org/debian}
login_title="Enter User Name & Password"

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: run as root (debootstrap and chroot need it)" >&2
  exit 1
fi
# shellcheck source=scratch-debian.sh
source "$here/scripts/scratch-debian.sh"
# The repository as a user gets it: git first, then a clone.
say "installing git and cloning the repository ($ref)"
t=$SECONDS
commit=$(git -C "$here" rev-parse --verify "$ref^{commit}")
in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq git >/dev/null"
mount_in "$here" /mnt/src --bind -o ro
in_root "git config --global --add safe.directory '*' && git clone -q --no-local /mnt/src /root/zuzuduzar && git -C /root/zuzuduzar checkout -q $commit"
umount "$root/mnt/src" && unset 'mounted[-1]'
clone_s=$((SECONDS - t))

say "the README's test command: bash scripts/test.sh"
t=$SECONDS
set +e
in_root "cd /root/zuzuduzar && bash scripts/test.sh" 2>&1 | tee "$scratch/test.log"
test_rc=${PIPESTATUS[0]}
set -e
test_s=$((SECONDS - t))

say "the README's headless run command: bash scripts/run.sh --headless"
t=$SECONDS
# The check itself needs xdotool to find the window; the program does not.
in_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xdotool >/dev/null"
in_root "cd /root/zuzuduzar && exec bash scripts/run.sh --headless" >"$scratch/run.log" 2>&1 &
run_pid=$!
found=0
if wait_for_window_inside "$login_title" "$run_pid"; then found=1; fi
run_s=$((SECONDS - t))
kill "$run_pid" 2>/dev/null || true

say "summary"
stamp "bootstrap Debian 12" "$bootstrap_s"
stamp "git and clone" "$clone_s"
grep -E '^== ' "$scratch/test.log" | sed 's/^== /  test.sh: /' || true
stamp "test command in all" "$test_s"
grep -E 'tests passed|tests failed' "$scratch/test.log" | tail -1 | sed 's/^/  /' || true
stamp "headless run until the login window" "$run_s"
if ((found)); then echo "  login window \"$login_title\" found"; else echo "  login window not found"; fi
stamp "fresh check in all" "$((SECONDS - started))"
if ((test_rc != 0)); then
  echo "FAILED: the test command ended with $test_rc"
  exit 1
fi
if ((!found)); then
  echo "FAILED: no login window appeared; the run's output:"
  tail -40 "$scratch/run.log"
  exit 1
fi
echo "PASSED: the tests pass and the login window (\"$login_title\") is shown on a fresh Debian 12"
