#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for the given number of seconds (default 60), one after the other.
#   fuzz/run-fuzz.sh [seconds-per-target]
# Needs clang and libclang-rt-14-dev (scripts/install-deps); installs nothing itself.
# New inputs go to <build>/corpus/<target>, findings to <build>/findings/<target>/; the seeds
# in fuzz/corpus/ are only read. Exits non-zero when any target finds a crash, a hang
# (-timeout), a leak, a sanitizer report or a broken property.
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
build="${QR_FUZZ_BUILD_DIR:-$here/../build-fuzz}"
targets=(csv_reader csv_merge corrected_csv_roundtrip test_date)

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" >/dev/null
cmake --build "$build" --parallel "${QR_FUZZ_BUILD_JOBS:-2}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for target in "${targets[@]}"; do
  max_len=4096
  [[ "$target" == test_date ]] && max_len=256
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  echo "== $target: ${seconds}s"
  if ! "$build/${target}_fuzzer" "$work" "$here/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -artifact_prefix="$findings/" -print_final_stats=1 \
      >"$build/$target.log" 2>&1; then
    failed+=("$target")
    echo "!! $target found a problem; its log is $build/$target.log:"
    grep -E 'FINDING|ERROR|SUMMARY|runtime error|Test unit written|timeout' "$build/$target.log" | head -20 || true
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" || true
done

if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing clean: ${targets[*]} (${seconds}s each)"
