#!/usr/bin/env bash
# Installs the Debian 12 packages the trainer needs to build, run and test.
set -euo pipefail

packages=(
  # build
  g++ make cmake pkg-config
  qt6-base-dev libgtest-dev
  # sound: libpulse and libsndfile where a sound server runs, SDL2 where none
  # does (all three loaded at run time; their headers only)
  libpulse-dev libsndfile1-dev libsdl2-dev
  # window-manager hints Qt has no words for, and the X Input extension's
  # click events (its header only)
  libxcb1-dev libxcb-xinput-dev
  # the training history (History.db) and its statistics window's charts
  # (Qt Charts' CMake package needs Qt OpenGL's)
  libsqlite3-dev qt6-charts-dev libqt6opengl6-dev
  # Qt's own dialog buttons in Russian
  qt6-translations-l10n
  # fonts loaded from their files at run time
  fonts-liberation2 fonts-dejavu-core
  # tests: a real X server, a window manager, real key events
  xvfb xauth openbox xdotool x11-xkb-utils x11-utils imagemagick
  # more window managers, for the end-to-end checks of the windows (mutter
  # in X11 mode: 13 packages and 24 MB on top of the rest)
  metacity mutter
  # end to end: a fixed clock for known practice lines; peak memory for the benchmark
  faketime time
  # end to end: reads the training back from History.db
  sqlite3
  # start-up benchmark: watches windows map and get drawn from outside (DAMAGE)
  libx11-dev libxdamage-dev
  # sound benchmark: a sound server with a virtual output, its recorder, XTest key presses
  pulseaudio pulseaudio-utils libxtst-dev
  # the speed test's result sheet is read back from its PDF (pdftotext, pdfinfo)
  poppler-utils
  # the records tests make the disk fail a sync (strace's fault injection)
  strace
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # packaging checks
  desktop-file-utils appstream dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
