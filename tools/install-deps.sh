#!/usr/bin/env bash
# Installs what Korvane needs to build, test and benchmark on Debian 12.
# Runs apt-get update at most once, and only when something is missing.
set -euo pipefail

# librsvg2-bin draws the splash and icons from their SVG sources; groff typesets the manual (its
# PDF writer is a perl program); libx11-dev lets the window tests watch, close and photograph
# windows through the X server. The style stage wants clang-format and clang-tidy of one version.
packages=(g++ cmake make pkg-config libsndfile1-dev libwxgtk3.2-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth fonts-dejavu-core librsvg2-bin groff perl libx11-dev clang libclang-rt-dev
          clang-format-14 clang-tidy-14)
# Peers the benchmarks compare with; not needed to build or test.
if [ "${KORVANE_BENCH_PEERS:-0}" = 1 ]; then
  packages+=(sox ffmpeg)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q </dev/null
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
