#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times: a normal build with
# warnings as errors (build/), an AddressSanitizer + UndefinedBehaviorSanitizer build
# (build/sanitize) and a ThreadSanitizer build (build/tsan), each from its preset in
# CMakePresets.json. The ThreadSanitizer build runs the whole suite too; its settings
# (TSAN_OPTIONS, scripts/tsan.supp) are in its test preset. Last, every fuzz target runs
# 15 s on its seed corpus (scripts/fuzz.sh, clang with libFuzzer in build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
for preset in default sanitize tsan; do
    echo "== $preset: build =="
    ./scripts/build.sh "$preset"
    echo "== $preset: tests =="
    ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz: 15 s per target =="
./scripts/fuzz.sh 15
