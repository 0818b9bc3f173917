#!/usr/bin/env bash
# Installs the Debian packages Morvane needs to build, test and run, when missing.
set -euo pipefail

packages=(
  build-essential cmake clang libclang-rt-dev
  qt6-base-dev libgl-dev libcli11-dev libsimpleini-dev
  libgtest-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth
  librsvg2-bin dpkg-dev desktop-file-utils appstream man-db xdg-user-dirs
  strace
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
