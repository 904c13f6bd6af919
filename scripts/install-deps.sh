#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing.
# Uses sudo when not root. Safe to run again: it does nothing when all are there.
# When another package manager (apt, dpkg, unattended upgrades) holds the
# package locks, it waits for them (up to VT_APT_LOCK_WAIT seconds, 300 by
# default) instead of failing at once.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

lock_wait="${VT_APT_LOCK_WAIT:-300}"
# The locks apt and dpkg take (VT_APT_LOCK_FILES replaces the list, for tests).
read -r -a lock_files <<< "${VT_APT_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"

# True while a process holds a lock on one of the lock files: the kernel's
# table of locks (/proc/locks) names each locked file by its inode.
locks_held() {
  local file inode
  for file in "${lock_files[@]}"; do
    [ -e "$file" ] || continue
    inode="$(stat -c %i "$file")"
    grep -q ":${inode} " /proc/locks 2>/dev/null && return 0
  done
  return 1
}

wait_for_package_manager() {
  local waited=0
  while locks_held; do
    if [ "$waited" -eq 0 ]; then echo "Waiting for another package manager to finish (up to ${lock_wait} s)..."; fi
    if [ "$waited" -ge "$lock_wait" ]; then
      echo "Another package manager still holds its lock after ${lock_wait} s; trying anyway." >&2
      return 0
    fi
    sleep 1
    waited=$((waited + 1))
  done
}

# apt waits on its own too (a lock taken between the check and the call).
apt_wait=(-o "DPkg::Lock::Timeout=${lock_wait}")
wait_for_package_manager
$sudo apt-get "${apt_wait[@]}" update -qq
wait_for_package_manager
$sudo apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
