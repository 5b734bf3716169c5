#!/usr/bin/env bash
# Times the batch command on a generated export and reports its peak memory.
#   bench/bench_batch.sh [rows]     (run from anywhere; uses build/ or $QR_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QR_BUILD_DIR:-$root/build}"
rows="${1:-100000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/gen_export" "$work/export.csv" --rows "$rows" >/dev/null
/usr/bin/time -f "%e s, %M KB peak" -o "$work/time" \
  "$build/batch/quorvane_batch" --out "$work/out" --site-name "Bench Site" "$work/export.csv" \
  >/dev/null
echo "quorvane_batch, $rows rows, every report: $(cat "$work/time")"
