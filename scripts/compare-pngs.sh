#!/usr/bin/env bash
# Compares the PNGs the offscreen tests wrote against a saved set, pixel for pixel.
# Usage: compare-pngs.sh BASELINE_DIR [BUILD_DIR] [NAME...]; prints each differing picture, exits 1 if any differ.
set -euo pipefail
base=$1; build=${2:-$(cd "$(dirname "$0")/.." && pwd)/build}; shift $(( $# < 2 ? $# : 2 ))
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$base"/*.png; do names+=("$(basename "$f" .png)"); done
fi
bad=0
for n in "${names[@]}"; do
  a=$base/$n.png; b=$build/$n.png
  if [ ! -f "$b" ]; then echo "missing: $n"; bad=1; continue; fi
  cmp -s "$a" "$b" && continue
  # Different bytes may still be the same picture (compression); decode and compare the pixels.
  if [ "$(identify -format '%wx%h' "$a")" != "$(identify -format '%wx%h' "$b")" ] ||
     ! cmp -s <(convert "$a" -depth 8 rgba:-) <(convert "$b" -depth 8 rgba:-); then
    echo "differs: $n"; bad=1
  fi
done
exit $bad
