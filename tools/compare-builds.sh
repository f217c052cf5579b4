#!/usr/bin/env bash
# tools/compare-builds.sh OLD_BUILD NEW_BUILD: runs the same P2P, P2D and D2P batches of several
# jobs with both builds' programs in regression mode (-R) and compares every target byte for byte
# and every log line (times of day, disk space and folder names left out). A DSDIFF target may
# differ only inside its comment chunk, which holds the minute it was written. Exit 0 when all
# are identical. Build the old one from a worktree: git worktree add /tmp/old <commit>.
set -u
ref=$1; new=$2
w=$(mktemp -d /tmp/cmp.XXXX)
export HOME=$w/home; mkdir -p $HOME
cd $w
mkdir in
g() { "$ref/app/korvane" -R -s "$@" >/dev/null 2>&1 || echo "gen failed $*"; }
g -q 997 -a -3 -l 1 -e 44100 -u 24bit -o in/a
g -q 1500 -a -6 -l 1.3 -e 44100 -u 16bit -k 1 -o in/b
g -q 440 -a -1 -l 0.7 -e 96000 -u float -o in/c
g -q 3000 -a -10 -l 0.5 -e 48000 -u 24bit -k 2 -o in/d
run() { # name, args...
  local name=$1; shift
  for b in ref new; do
    local bin=$ref; [ $b = new ] && bin=$new
    mkdir -p out-$b/$name
    (cd out-$b && "$bin/app/korvane" -R -T "$@" -t $name ../in/*.wav > $name.log 2>&1; echo "exit $?" >> $name.log)
  done
}
run p2p-24off -c p2p -r 48000 -n 24bit -d off
run p2p-float -c p2p -r 88200 -n float
run p2p-powr2 -c p2p -r 44100 -n 16bit -d powr2
run p2p-tpdf -c p2p -r 44100 -n 16bit -d tpdf
run p2p-flac -c p2p -r 48000 -f flac -n 24bit -d off
run p2d -c p2d -r 2822400
run p2d-128 -c p2d -r 5644800 -d off
# D2P from the reference's DSD targets
for b in ref new; do
  bin=$ref; [ $b = new ] && bin=$new
  for spec in "d2p-float -r 88200 -n float" "d2p-24off -r 176400 -n 24bit -d off" "d2p-tpdf -r 44100 -n 16bit"; do
    set -- $spec; name=$1; shift
    mkdir -p out-$b/$name
    (cd out-$b && "$bin/app/korvane" -R -T -c d2p "$@" -t $name ../out-ref/p2d/*.dff > $name.log 2>&1; echo "exit $?" >> $name.log)
  done
done
# Files of one length whose bytes differ only inside the first file's COMT chunk.
same_but_comment() {
  [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] || return 1
  local at size
  at=$(grep -obUa COMT "$1" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] || return 1
  size=$((16#$(od -An -tx1 -j $((at + 4)) -N 8 "$1" | tr -d ' \n')))
  cmp -l "$1" "$2" | awk -v lo=$((at + 1)) -v hi=$((at + 12 + size)) '$1 < lo || $1 > hi { bad = 1 } END { exit bad }'
}
status=0
for d in out-ref/*/; do
  name=$(basename $d)
  diffs=0; n=0
  for f in $d*; do
    n=$((n+1))
    if ! cmp -s "$f" "out-new/$name/$(basename $f)"; then
      # A DSDIFF comment holds the minute it was written: allow only those few bytes in its chunk.
      if [[ $f == *.dff ]] && same_but_comment "$f" "out-new/$name/$(basename $f)"; then :; else diffs=$((diffs+1)); fi
    fi
  done
  nn=$(ls out-new/$name | wc -l)
  if [ $diffs -eq 0 ] && [ $n -eq $nn ]; then echo "$name: $n identical"; else echo "$name: $diffs of $n DIFFER (new has $nn)"; status=1; fi
  norm() { sed 's/{[^}]*}//g; s/([A-Z][a-z][a-z] .*[0-9]:[0-9][0-9])//; s/out-ref/out-X/g; s/out-new/out-X/g; /bytes available/d' "$1"; }
  if ! diff -q <(norm out-ref/$name.log) <(norm out-new/$name.log) >/dev/null; then echo "  log of $name differs"; status=1; fi
done
echo "work: $w"
exit $status
