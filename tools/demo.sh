#!/usr/bin/env bash
# Installs what Korvane needs, builds and installs it into build/demo/install, makes a test tone
# with the signal generator and converts it window-less with the PCM-to-PCM mode, then shows
# where everything is. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"

demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo/converted"
cmake --install build --prefix "$demo/install" >/dev/null
korvane="$demo/install/bin/korvane"
cd "$demo"
# The demo never touches the user's own settings.
export HOME="$demo/home"

echo
echo "== Installed: $korvane (with libkorvane.so and libkorvane_window.so beside it, data in $demo/install/share/korvane)"
echo
echo "== 1. A test tone: 997 Hz at -3 dBFS, 2 s, stereo, 96 kHz, 24-bit WAV"
"$korvane" -s -q 997 -a -3 -l 2 -e 96000 -u 24bit -o tone
tone="$demo/tone.wav"
ls -l "$tone"

echo
echo "== 2. Convert it to 44.1 kHz 16-bit WAV with TPDF dither and 0 dB gain"
if "$korvane" -c p2p -r 44100 -n 16bit -d tpdf -g 0 -t "$demo/converted" "$tone"; then
  echo
  echo "Source: $tone"
  echo "Result:"
  ls -l "$demo/converted"
else
  status=$?
  echo
  echo "The conversion failed with status $status; its log above says why."
  exit "$status"
fi
