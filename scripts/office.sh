#!/usr/bin/env bash
# Installs what is missing, builds, and runs the office: the demonstration office, headless
# for now, on a simulated booth controller (one client's call, settled with a receipt).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Only what the office runs: the program (with its booth controller simulator), the register
# emulators it loads, and the stand-alone simulator; the tests and benchmarks wait for test.sh.
./scripts/build.sh default miradel miradel-emu-m130f miradel-emu-m114f miradel-kabsim
echo
echo "== miradel --demo: a demonstration office on a simulated booth controller =="
./build/bin/miradel --demo
