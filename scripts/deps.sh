#!/usr/bin/env bash
# Installs the Debian packages Trovex needs to build, run and test, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libgl-dev
  libboost-context-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core adwaita-icon-theme shared-mime-info
  qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins
  strace util-linux attr
  # The format check (scripts/check-format.sh) formats with this version.
  clang-format
  # A virtual display for machines without one: xvfb-run -a scripts/run.sh
  xvfb xauth
  # The leak check quits the program on a virtual display by Ctrl+Q (scripts/leak-check.sh).
  xdotool
  # A window manager on that display, and the tools that read where it put a window: the tests
  # of a restored window's place run the program under it (tests/support/RealDisplay.h).
  openbox x11-utils
  # The measurements of the real program (scripts/measure-*.sh) read the screen with
  # ImageMagick's import and the settings document with xmllint.
  imagemagick libxml2-utils
  # The unmount tests stand a private message bus in for the system one.
  dbus-daemon
  # Playback uses Qt Multimedia's FFmpeg backend (in libqt6multimedia6, needs no GStreamer
  # plug-ins); the tests play through a PulseAudio null sink of their own.
  libqt6multimedia6 pulseaudio
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
