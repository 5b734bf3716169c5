#!/usr/bin/env bash
# The batch command's whole job (merge, clean-up, data copy and every report) against pdfmake
# writing only the Appliance Register of the same generated export, run in turn on the same
# machine, with the ratio of their wall times taken run by run.
#   bench/bench_vs_pdfmake.sh [rows] [runs]   (uses build/ or $QR_BUILD_DIR; needs node and npm)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QR_BUILD_DIR:-$root/build}"
rows="${1:-100000}"
runs="${2:-3}"
yardstick="$root/bench/pdfmake"
if [ ! -d "$yardstick/node_modules/pdfmake" ]; then
  (cd "$yardstick" && npm ci --no-audit --no-fund >/dev/null)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/gen_export" "$work/export.csv" --rows "$rows" >/dev/null

ours=()
theirs=()
ratios=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$work/out"
  /usr/bin/time -f "%e %M" -o "$work/ours" \
    "$build/batch/quorvane_batch" --out "$work/out" --site-name "Bench Site" "$work/export.csv" \
    >/dev/null 2>"$work/ours.err"
  /usr/bin/time -f "%e %M" -o "$work/theirs" \
    node --max-old-space-size=8192 "$yardstick/register.js" "$work/export.csv" "$work/pdfmake.pdf"
  read -r ourWall ourPeak <"$work/ours"
  read -r theirWall theirPeak <"$work/theirs"
  ours+=("$ourWall")
  theirs+=("$theirWall")
  ratios+=("$(awk -v a="$ourWall" -v b="$theirWall" 'BEGIN { printf "%.4f", a / b }')")
  echo "run $i: quorvane_batch $ourWall s ($((ourPeak / 1024)) MB peak), pdfmake register $theirWall s ($((theirPeak / 1024)) MB peak), ratio ${ratios[-1]}"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "$rows rows, median of $runs: quorvane_batch $(median "${ours[@]}") s, pdfmake register $(median "${theirs[@]}") s, ratio $(median "${ratios[@]}")"
