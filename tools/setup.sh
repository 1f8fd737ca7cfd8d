#!/usr/bin/env bash
# Installs, as root on Debian 12, whatever the build, the program and the tests
# need and is not there yet. Quiet and quick when everything is present.
# With package names as arguments, installs those instead (other scripts'
# own needs).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libsdl2-dev libsndfile1-dev
  libgtest-dev libgmock-dev
  fonts-liberation fonts-dejavu-core
  alsa-utils sox strace
  xvfb xauth x11-utils xdotool imagemagick
  clang libclang-rt-14-dev clang-format
  desktop-file-utils appstream file dpkg-dev man-db groff-base
  debhelper fakeroot lintian binutils appstream-util shared-mime-info libglib2.0-bin
  qt6-translations-l10n
)

[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! grep -q 'install ok installed' <<< "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: run as root (or with sudo) to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -q
  apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
fi
