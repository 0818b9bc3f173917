#!/usr/bin/env bash
# A whole-process compact of the generated full map beside a plain copy of the
# same two files with fsync (dd): the time of each, best of five, and the ratio.
# Usage: bench/compact_vs_copy.sh MORVANE_CLI FOLDER
# FOLDER holds Staidx0.mul and Statics0.mul (statics_bench writes them to
# $TMPDIR/morvane-bench). The pair is compact after the first run, so every
# run writes the same bytes.
set -euo pipefail
cli=$1
folder=$2
best() {
  local best=999999
  for _ in 1 2 3 4 5; do
    local start end took
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    took=$(((end - start) / 1000000))
    ((took < best)) && best=$took
  done
  echo "$best"
}
copy() {
  dd if="$folder/Staidx0.mul" of="$folder/copy-index.out" bs=1M conv=fsync status=none
  dd if="$folder/Statics0.mul" of="$folder/copy-data.out" bs=1M conv=fsync status=none
}
"$cli" compact --index "$folder/Staidx0.mul" --data "$folder/Statics0.mul"
copied=$(best copy)
compacted=$(best "$cli" compact --index "$folder/Staidx0.mul" --data "$folder/Statics0.mul")
rm -f "$folder/copy-index.out" "$folder/copy-data.out"
echo "plain copy with fsync (dd): ${copied} ms"
echo "compact (whole process):    ${compacted} ms"
awk -v a="$compacted" -v b="$copied" 'BEGIN { printf "ratio: %.2f\n", a / b }'
