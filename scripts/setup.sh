#!/usr/bin/env bash
# Installs what a Debian machine lacks for the chosen use (as root, without recommended
# packages), then configures and builds.
#   scripts/setup.sh run     [build-dir]   what building and running need; builds the four
#                                          programs only (a new build folder without tests)
#   scripts/setup.sh package [build-dir]   the same, plus what making the Debian package needs
#   scripts/setup.sh test    [build-dir [extra cmake options...]]
#                                          everything the tests and benchmarks need too;
#                                          builds everything
#   scripts/setup.sh packages run|package|test   installs the packages only
# A build folder as first argument means "test" with that folder.
set -euo pipefail
cd "$(dirname "$0")/.."

# Running: the fonts the spooler's PDFs are set in (the libraries come with the build's -dev
# packages, or as the Debian package's computed dependencies).
run_packages=(fonts-dejavu-core)
building=(build-essential cmake ninja-build pkg-config libncurses-dev libsqlite3-dev
          libfontconfig-dev libfreetype-dev libharfbuzz-dev zlib1g-dev libcups2-dev libpaper-dev
          libxml2-dev)
packaging=(dpkg-dev)
# Testing: GoogleTest and Google Benchmark, tmux for the real-terminal runs, poppler for the
# text of PDFs and qpdf for their structure, the CUPS server for the printer queue tests, groff
# for the manual pages, lintian for the package, cups-filters' texttopdf as the rendering
# benchmark's yardstick.
testing=(libgtest-dev libbenchmark-dev tmux poppler-utils qpdf cups groff-base lintian
         cups-filters)

packages_for() {
  case "$1" in
    run) echo "${run_packages[@]}" "${building[@]}" ;;
    package) echo "${run_packages[@]}" "${building[@]}" "${packaging[@]}" ;;
    test) echo "${run_packages[@]}" "${building[@]}" "${packaging[@]}" "${testing[@]}" ;;
    *) return 1 ;;
  esac
}

install_missing() {
  local missing=() package
  packages_for "$1" >/dev/null || { echo "setup: no use \"$1\" (run, package or test)" >&2; exit 2; }
  for package in $(packages_for "$1"); do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: run this script as root (or: sudo apt-get install --no-install-recommends ${missing[*]})" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

use=test
case "${1:-}" in
  run | package | test) use=$1; shift ;;
  packages)
    install_missing "${2:?usage: $0 packages run|package|test}"
    exit 0
    ;;
esac
install_missing "$use"

build_dir=${1:-build}
shift || true
if [ "$use" = test ]; then
  cmake -S . -B "$build_dir" -G Ninja -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$build_dir"
else
  # A new folder is configured without the tests (GoogleTest may be missing); an existing one
  # keeps its settings. Only the four programs and what installing them takes (the compressed
  # manual pages and change log) are built.
  options=()
  [ -f "$build_dir/CMakeCache.txt" ] || options=(-DBUILD_TESTING=OFF)
  cmake -S . -B "$build_dir" -G Ninja "${options[@]}" "$@" >/dev/null
  cmake --build "$build_dir" --target zembralo vakdata vakprint vakhelp man_pages zem_changelog
fi
