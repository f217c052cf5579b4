#!/usr/bin/env bash
# Writes the README's table of the sample-rate converter's quality from the [quality] lines
# that the quality tests of test_dsp print (SrcQuality.*), so that the table shows what the
# tests measured. Leaves README.md alone when a quality test fails.
# Usage: bash tools/quality-table.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

measured=$("$build/tests/test_dsp" --gtest_filter='AllEntries/SrcQuality.*')
table=$(printf '%s\n' "$measured" | awk '
  /^\[quality\]/ {
    line = $0
    sub(/^\[quality\] +/, "", line)
    split(line, f, / +-> +| Hz, /)
    fi = f[1] + 0; fo = f[2] + 0
    match(line, /passband [0-9.]+ dB/); pass = substr(line, RSTART + 9, RLENGTH - 12) + 0
    match(line, /passband tones -?[0-9.]+ dB/); junk = substr(line, RSTART + 15, RLENGTH - 18) + 0
    match(line, /tones -?[0-9.]+ dB, THD/); stop = substr(line, RSTART + 6, RLENGTH - 14) + 0
    worst = junk > stop ? junk : stop
    cell = sprintf("%.0f", worst)
    if (match(line, /THD\+N -?[0-9.]+ dB/))
      cell = cell "/" sprintf("%.0f", substr(line, RSTART + 6, RLENGTH - 9) + 0)
    cells[fi "," fo] = cell
    if (pass > maxPass) maxPass = pass
    ++count
  }
  END {
    n = split("44100 48000 88200 96000 176400 192000 352800 384000 2822400 5644800", rates, " ")
    head = "| in \\ out (kHz) |"; rule = "|---|"
    for (j = 1; j <= n; ++j) { head = head " " rates[j] / 1000 " |"; rule = rule "---|" }
    print head; print rule
    for (i = 1; i <= n; ++i) {
      row = "| " rates[i] / 1000 " |"
      for (j = 1; j <= n; ++j) {
        key = rates[i] "," rates[j]
        row = row " " (key in cells ? cells[key] : "·") " |"
      }
      print row
    }
    printf "\n%d rate pairs; the largest passband deviation they print is %.6f dB (six decimals).\n", count, maxPass
  }')

begin='<!-- quality table: written by tools/quality-table.sh, do not edit -->'
end='<!-- end of quality table -->'
grep -qF "$begin" README.md && grep -qF "$end" README.md || { echo "README.md has no quality table markers" >&2; exit 1; }
awk -v begin="$begin" -v end="$end" -v table="$table" '
  $0 == begin { print; print table; skip = 1; next }
  $0 == end { skip = 0 }
  !skip { print }' README.md > README.md.new
mv README.md.new README.md
echo "README.md: quality table of $(printf '%s\n' "$measured" | grep -c '^\[quality\]') rate pairs written"
