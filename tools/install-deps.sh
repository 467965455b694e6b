#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Safe to run again: only missing packages are installed (and the package lists updated
# only then), so a machine that has them all costs one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  juce-modules-source juce-tools
  libcurl4-openssl-dev libssl-dev openssl libjsoncpp-dev zlib1g-dev
  # Pictures from outside are decoded with libpng directly (src/ui/pictures/OutsidePicture.cpp).
  libpng-dev
  gettext libsystemd-dev locales dbus-daemon
  libgtest-dev googletest
  xvfb xauth x11-utils x11-apps xdotool trayer
  # The real desktops the tray walk runs the program on: window managers, panels and trays,
  # those that show icons published on the session bus among them, and gdbus to ask the bus.
  openbox tint2 fluxbox icewm xfwm4 xfce4-panel lxqt-panel metacity mate-panel libglib2.0-bin
  # A tiling Wayland desktop, headless, the program under XWayland; grim takes its pictures.
  sway waybar xwayland grim
  # The walks read what the program puts on the clipboard.
  xclip
  # The X shape extension rounds the window's corners where no compositor runs.
  libxext-dev
  # A compositing manager, for the tests of what shows only where windows are blended
  # (the boxes' soft shadows): tools/xdisplay.py starts it.
  xcompmgr
  python3 tinyproxy-bin ca-certificates unzip
  clang libclang-rt-14-dev
  # Build speed: a compiler cache and a fast linker (cmake/LinkoraToolchain.cmake).
  ccache mold
  # The typefaces of the skin (see src/ui/toolkit/VornFaces.cpp) and fontconfig to find them.
  fontconfig libfontconfig-dev
  fonts-dejavu-extra fonts-urw-base35 fonts-roboto-unhinted fonts-noto-cjk
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# One query for all of them (a package dpkg has never seen is simply not listed).
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${packages[@]}" 2>/dev/null |
  sed -n 's/:install ok installed$//p' | tr '\n' ' ' || true) "
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # libcurl4-openssl-dev is named with the rest so that apt picks the OpenSSL flavour
  # for the JUCE modules' libcurl dependency instead of the GnuTLS one.
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that numbers in settings ignore a decimal comma in the user's locale,
# which needs one such locale to exist; a fresh machine often has none.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  if grep -q '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
    $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
