#!/bin/bash
# The headless office's own CPU while it idles (logged in, the link up, no booth on), beside a
# bare C loop that sleeps 1 ms at a time, measured the same way in the same run.
#
#   bench/office-idle.sh [seconds] [lcd]  (default 60; needs build/bin and a C compiler)
#
# The remote station's server listens on both its channels (on free ports of 127.0.0.1);
# REMOTE=off measures the office without it.
# With `lcd` the office also runs its LCD and DTMF line (texts, DTMF and lamps on, COM2) on
# miradel-lcdsim, and the span starts once the terminals show their greeting.
set -euo pipefail
secs=${1:-60}
lcd=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

printf '#include <time.h>\nint main(void){struct timespec t={0,1000000};for(;;)nanosleep(&t,0);}\n' \
    > "$work/loop.c"
cc -O2 -o "$work/loop" "$work/loop.c"

# A folder with the demonstration office's files (its scripted demo runs once and exits).
"$bin/miradel" --demo --workdir "$work/office" > "$work/demo.log" 2>&1 </dev/null
"$bin/miradel-kabsim" --pty --stay > "$work/kabsim.out" 2>&1 &
until grep -q '^PTY ' "$work/kabsim.out"; do sleep 0.1; done
pty=$(awk '/^PTY /{print $2}' "$work/kabsim.out")
if [ "$lcd" = lcd ]; then
    "$bin/miradel-lcdsim" --pty --quit-after $((secs + 120)) < /dev/null > "$work/lcdsim.out" 2>&1 &
    until grep -q '^PTY ' "$work/lcdsim.out"; do sleep 0.1; done
    lcdpty=$(awk '/^PTY /{print $2}' "$work/lcdsim.out")
    printf 'COM2=%s\n' "$lcdpty" > "$work/office/ports.cfg"
    python3 - "$work/office/app.cfg" <<'PY'
import struct, sys
cfg = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<i", cfg, 492, 1)  # the LCD line on COM2
cfg[190] = cfg[496] = cfg[497] = 1   # texts, lamps, DTMF
open(sys.argv[1], "wb").write(bytes(cfg))
PY
else
    # The demo's folder has the LCD line on: the controller's line alone here.
    python3 - "$work/office/app.cfg" <<'PY'
import sys
cfg = bytearray(open(sys.argv[1], "rb").read())
cfg[190] = cfg[496] = cfg[497] = 0
open(sys.argv[1], "wb").write(bytes(cfg))
PY
fi
if [ "${REMOTE:-on}" = off ]; then
    printf 'enabled = 0\n' > "$work/office/remote.cfg"
else
    printf 'bind_address = 127.0.0.1\ncommand_port = 0\nstream_port = 0\n' > "$work/office/remote.cfg"
fi
mkfifo "$work/in"
(echo "login qzr40316258"; sleep $((secs + 30))) > "$work/in" &
"$bin/miradel" --headless --workdir "$work/office" --device "$pty" < "$work/in" > "$work/office.out" 2>&1 &
office=$!
until grep -qs 'Норма' "$work/office.out"; do sleep 0.1; done
if [ "$lcd" = lcd ]; then
    until grep -q '^terminal 16: ' "$work/lcdsim.out"; do sleep 0.1; done
fi
sleep 2

python3 - "$office" "$secs" "$work/loop" <<'PY'
import os, subprocess, sys, time
pid, secs, loop = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def cpu(p):  # nanoseconds on the CPU, all threads
    return sum(int(open(f"/proc/{p}/task/{t}/schedstat").read().split()[0])
               for t in os.listdir(f"/proc/{p}/task")) / 1e9
def switches(p):
    n = 0
    for t in os.listdir(f"/proc/{p}/task"):
        for line in open(f"/proc/{p}/task/{t}/status"):
            if line.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")):
                n += int(line.split()[1])
    return n
bare = subprocess.Popen([loop])
c0, s0, t0 = cpu(pid), switches(pid), time.time()
time.sleep(secs)
c1, s1, t1 = cpu(pid), switches(pid), time.time()
b = cpu(bare.pid)
bare.kill()
span = t1 - t0
print(f"office idle {span:.0f} s: {c1 - c0:.3f} s CPU ({100 * (c1 - c0) / span:.4f} % of a core), "
      f"{(s1 - s0) / span:.1f} wake-ups/s; 1 ms sleep loop {100 * b / span:.3f} %; "
      f"ratio {(c1 - c0) / b:.4f}")
PY
