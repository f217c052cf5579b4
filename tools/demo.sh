#!/usr/bin/env bash
# Installs, builds and shows Korvane's main job on a small input it makes itself.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"

if [ ! -x build/app/korvane ]; then
  echo
  echo "Korvane is being built step by step. The command line does not exist yet, so there"
  echo "is nothing to convert with. What this build holds so far:"
  for lib in dsp config engine app gui history; do
    [ -f "build/$lib/libkorvane_$lib.a" ] && echo "  - libkorvane_$lib.a"
  done
  echo "Run tools/test.sh to see what works."
  exit 0
fi
