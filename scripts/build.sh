#!/usr/bin/env bash
# Configures and builds one CMake preset (default: "default" into build/); further arguments
# name the targets to build (default: all of them).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset "$preset" >/dev/null
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
