#!/usr/bin/env bash
# The style stage: fails when clang-format would change any tracked C++ file, or when clang-tidy
# reports any of the project's checks (.clang-tidy) in the sources of the folders and tools.
# tools/style.sh [build folder]: clang-tidy takes the compile commands of that folder (default
# build), which is configured first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
format=$(command -v clang-format-14 || command -v clang-format)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)

echo "-- formatting (clang-format $("$format" --version | grep -o '[0-9][0-9.]*' | head -n 1))"
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror

echo "-- names in comments"
bash tools/stale-names.sh

echo "-- clang-tidy"
cmake -S . -B "$build" -DKORVANE_BENCH=OFF >/dev/null
# The tests are left out: fixtures and expectations use patterns the checks are not meant for.
git ls-files -z 'dsp/*.cpp' 'base/*.cpp' 'config/*.cpp' 'engine/*.cpp' 'history/*.cpp' 'gui/*.cpp' 'app/*.cpp' 'tools/*.cpp' |
  xargs -0 -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet 2>&1 |
  { grep -Ev 'warnings? (and [0-9]+ errors? )?generated\.$' || true; }
echo "-- style clean"
