#!/usr/bin/env bash
# Installs, checks the style, builds and runs the whole test suite: a normal build, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the engine tests under
# ThreadSanitizer, and a bounded run of every fuzz target.
# Needs no display: GUI tests get their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash tools/install-deps.sh

# Style first: it takes a minute and fails before the long builds do.
echo "== style"
bash tools/style.sh build

# Window tests get X servers of their own: a fixed screen, the X11 backend, no accessibility bus.
# Simulated clicks and keys go to whatever window has the focus, so one server runs one window test
# at a time; several servers run several streams of them side by side.
xvfb_pids=()
displays=()
next=97
start_x() {
  while [ -e "/tmp/.X${next}-lock" ]; do next=$((next + 1)); done
  Xvfb ":$next" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$next" ] && break; sleep 0.1; done
  displays+=(":$next")
  next=$((next + 1))
}
window_streams=3
for _ in $(seq $window_streams); do start_x; done
trap 'kill "${xvfb_pids[@]}" 2>/dev/null || true' EXIT
export DISPLAY=${displays[0]}
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
# Tests never touch the user's own settings.
export HOME=$(mktemp -d)

# window_tests build-folder: every window test of the build, one stream per X server, each stream
# with a settings folder of its own; the streams' output follows in order once all have ended.
window_tests() {
  local dir=$1 logs pids=() failed=0 k
  logs=$(mktemp -d)
  for k in $(seq $window_streams); do
    DISPLAY=${displays[$((k - 1))]} HOME=$(mktemp -d) \
      ctest --test-dir "$dir" -L window -I "$k,,$window_streams" --output-on-failure --timeout 900 \
      >"$logs/$k.log" 2>&1 &
    pids+=($!)
  done
  for k in $(seq $window_streams); do
    wait "${pids[$((k - 1))]}" || failed=1
    cat "$logs/$k.log"
  done
  return $failed
}

build() {  # folder, cmake options...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DKORVANE_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

echo "== normal build"
build build -DKORVANE_WERROR=ON
ctest --test-dir build -LE window -j"$jobs" --output-on-failure --timeout 600
window_tests build

echo "== address and undefined-behaviour sanitizers"
build build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=address,undefined -DKORVANE_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -LE window -j"$jobs" --output-on-failure --timeout 900
# The toolkit keeps caches (fonts, themes, type registries) to the end of the process: leak checks
# would report them, not us.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 window_tests build-asan

echo "== thread sanitizer (engine)"
build build-tsan -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=thread -DKORVANE_WERROR=ON
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L engine -j"$jobs" --output-on-failure --timeout 900

echo "== fuzzing"
build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_WERROR=ON
seconds=${KORVANE_FUZZ_SECONDS:-45}
# The targets are single-threaded: they run side by side, each reported whole after the others.
logs=$(mktemp -d)
pids=()
names=()
for f in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "build-fuzz/tests/fuzz/corpus/$name" ] && cp -r "build-fuzz/tests/fuzz/corpus/$name/." "$work/"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 "$work" \
    >"$logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "-- ${names[$i]} for ${seconds}s"
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$logs/${names[$i]}.log"
    echo "-- ${names[$i]} failed with status $status"
    failed=1
  else
    tail -n 12 "$logs/${names[$i]}.log"
  fi
done
[ "$failed" -eq 0 ]
echo "== all tests passed"
