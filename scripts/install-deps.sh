#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing, through sudo unless root:
#   bash install-deps.sh run    what building and running the trainer need (scripts/run.sh)
#   bash install-deps.sh deb    that, and what packing the .deb needs (scripts/make-deb.sh)
#   bash install-deps.sh test   all of it, and what the tests, benchmarks and fuzzers need
#                               (scripts/test.sh, scripts/bench.sh; the default)
set -euo pipefail

group=${1:-test}

run_packages=(
  # build
  g++ make cmake pkg-config
  qt6-base-dev
  # sound: libpulse and libsndfile where a sound server runs, SDL2 where none
  # does (all three loaded at run time; their headers only)
  libpulse-dev libsndfile1-dev libsdl2-dev
  # window-manager hints Qt has no words for, and the X Input extension's
  # click events (its header only)
  libxcb1-dev libxcb-xinput-dev
  # the training history (History.db) and its statistics window's charts
  # (Qt Charts' CMake package needs Qt OpenGL's)
  libsqlite3-dev qt6-charts-dev libqt6opengl6-dev
  # the word list (data/Words.txt) is made at build time from the Russian
  # hunspell dictionary, expanded to word forms by unmunch
  hunspell-ru hunspell-tools
  # Qt's own dialog buttons in Russian
  qt6-translations-l10n
  # fonts loaded from their files at run time
  fonts-liberation2 fonts-dejavu-core
)

deb_packages=(
  # cpack's dependency computation (dpkg-shlibdeps)
  dpkg-dev file
)

test_packages=(
  libgtest-dev
  # a real X server, a window manager, real key events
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
  desktop-file-utils appstream
)

case $group in
run) packages=("${run_packages[@]}") ;;
deb) packages=("${run_packages[@]}" "${deb_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${deb_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: bash scripts/install-deps.sh [run | deb | test]" >&2
  exit 2
  ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "install-deps: these Debian packages are missing, and installing them needs root or sudo:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
