#!/usr/bin/env bash
# Runs every libFuzzer executable of the fuzzing build for the given number of seconds, all at
# once. Each grows its own working corpus in the build folder from the committed seeds
# (tests/fuzz/corpus/<target>); an input that breaks a reader lands in
# <build>/fuzz-crashes/<target>/. Exits non-zero when any target found a fault.
set -euo pipefail
build_dir="${1:-build-fuzz}"
seconds="${2:-60}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
fuzz_dir="$source_dir/tests/fuzz"

mapfile -t fuzzers < <(find "$build_dir" -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
    echo "No fuzz executables in $build_dir." >&2
    exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

pids=()
names=()
for exe in "${fuzzers[@]}"; do
    name="$(basename "$exe")"
    name="${name#fuzz_}"
    work="$build_dir/fuzz-corpus/$name"
    crashes="$build_dir/fuzz-crashes/$name"
    mkdir -p "$work" "$crashes"
    args=(-max_total_time="$seconds" -timeout=10 -max_len=65536 -print_final_stats=1
          -artifact_prefix="$crashes/")
    if [ -f "$fuzz_dir/dict/$name.dict" ]; then
        args+=(-dict="$fuzz_dir/dict/$name.dict")
    fi
    "$exe" "${args[@]}" "$work" "$fuzz_dir/corpus/$name" >"$build_dir/fuzz-$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
    name="${names[$i]}"
    log="$build_dir/fuzz-$name.log"
    status=0
    wait "${pids[$i]}" || status=$?
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' || true)"
    if [ "$status" -eq 0 ]; then
        echo "$name: ${seconds} s without a fault, ${runs:-?} inputs run"
    else
        failed=1
        echo "$name: FAULT found; see $log and $build_dir/fuzz-crashes/$name/"
        grep -m 3 -E 'ERROR|fuzz check failed|runtime error|SUMMARY' "$log" || true
    fi
done
exit "$failed"
