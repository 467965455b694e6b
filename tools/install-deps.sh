#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  juce-modules-source juce-tools
  libcurl4-openssl-dev libssl-dev openssl libjsoncpp-dev zlib1g-dev
  gettext libsystemd-dev locales dbus-daemon
  libgtest-dev googletest
  xvfb xauth x11-utils xdotool
  python3 tinyproxy-bin ca-certificates unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# libcurl4-openssl-dev is named with the rest so that apt picks the OpenSSL flavour
# for the JUCE modules' libcurl dependency instead of the GnuTLS one.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
