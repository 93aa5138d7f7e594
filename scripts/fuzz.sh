#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan; build/fuzz) and runs every fuzz target
# for the given seconds (default 20) on a copy of its seed corpus in fuzz/corpus/<name>, one
# target at a time. Fails when any target finds a crash, a leak or a time-out; the input that
# did it is left in build/fuzz/artifacts/<target>/. Further arguments name the targets to run
# (default: all), e.g. `scripts/fuzz.sh 600 fuzz_app_cfg`.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in build/fuzz/bin/fuzz_*; do
        targets+=("$(basename "$program")")
    done
fi

failed=()
for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    work="build/fuzz/corpus/$name"
    artifacts="build/fuzz/artifacts/$target"
    rm -rf "$work"
    mkdir -p "$work" "$artifacts"
    cp -r "fuzz/corpus/$name/." "$work/"
    log="build/fuzz/$target.log"
    if ./build/fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
        runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
        echo "fuzz: $target ok, ${runs:-?} runs in ${seconds} s"
    else
        echo "fuzz: $target FAILED (log $log, inputs in $artifacts/):"
        grep -E "^==[0-9]+==ERROR|SUMMARY|runtime error|Test unit written" "$log" | head -n 8 || true
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}"
    exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran ${seconds} s each without a finding"
