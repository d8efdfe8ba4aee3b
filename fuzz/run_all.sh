#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 60) from its seed corpus, under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any crash, leak, hang, memory blow-up
# or sanitizer report; prints the executions per target.
#
#   fuzz/run_all.sh [SECONDS] [TARGET...]
#
# Environment: FUZZ_BUILD (build directory, default build/fuzz), JOBS (build jobs, default 4),
# CMAKE_FLAGS (more options for cmake). New inputs the fuzzer finds go to $FUZZ_BUILD/corpus,
# never into the committed seeds; a failing input is saved as $FUZZ_BUILD/artifacts/TARGET-*.
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}
jobs=${JOBS:-4}
all_targets=(fuzz_settings fuzz_dib fuzz_png fuzz_jpeg fuzz_bmp fuzz_movie)
targets=("$@")
if [ $# -eq 0 ]; then targets=("${all_targets[@]}"); fi

# Coverage for the fuzzer in every library, not only in the entry points; the sanitizers come
# from MERVO_SANITIZE.
coverage="-fsanitize=fuzzer-no-link -gline-tables-only"
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMERVO_FUZZ=ON -DMERVO_SANITIZE=ON -DMERVO_BENCH=OFF \
  -DCMAKE_C_FLAGS="$coverage" -DCMAKE_CXX_FLAGS="$coverage" ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/corpus" "$build/artifacts" "$build/logs"

failed=0
summary=()
for target in "${targets[@]}"; do
  binary=$(find "$build" -name "$target" -type f -perm -u+x | head -n 1)
  seeds="$root/fuzz/corpus/$target"
  work="$build/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$work"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$target-")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  echo "== $target: $seconds s"
  status=0
  (cd "$build" && "$binary" "${options[@]}" "$work" "$seeds") >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ] || grep -qE 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|ERROR: libFuzzer' "$log"; then
    failed=1
    summary+=("$(printf '%-14s %12s  FAILED (exit %d), see %s' "$target" "${runs:-?}" "$status" "$log")")
    grep -E -m 5 'ERROR|runtime error|SUMMARY|Test unit written' "$log" || tail -n 20 "$log"
  else
    summary+=("$(printf '%-14s %12s  ok' "$target" "${runs:-?}")")
  fi
done

echo
printf '%-14s %12s\n' target executions
printf '%s\n' "${summary[@]}"
exit "$failed"
