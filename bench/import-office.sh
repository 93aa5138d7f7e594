#!/bin/bash
# miradel-import's wall time on a generated old office: a million INFO records (or the count
# given), 20,000 unclaimed balances, 40,000 advance log rows and the code reference, imported
# into a fresh working folder. Prints the generator's unpaid balances and the import's report.
#
#   bench/import-office.sh [INFO_ROWS]   (default 1000000; needs build/bin)
set -euo pipefail
rows=${1:-1000000}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start=$(date +%s.%N)
"$bin/bench_make_old_office" "$work/old" "$rows"
made=$(date +%s.%N)
echo "old office written in $(echo "$made - $start" | bc) s ($(du -sh "$work/old" | cut -f1))"
/usr/bin/time -f "import: %e s wall, %U s user, %M KiB peak memory" \
    "$bin/miradel-import" --from "$work/old" --to "$work/office" | grep -v "not in the old office"
ls -l "$work/office"
