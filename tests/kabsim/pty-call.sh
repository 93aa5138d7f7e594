#!/usr/bin/env bash
# A scripted call in real time over a real pseudo-terminal: the booth controller simulator
# and the controller link run as two processes. The call must arrive as booth events in
# order, and the simulator must see every message confirmed (it exits 3 otherwise).
# Nothing waits for a fixed span: the client's steps follow each other as fast as the link
# confirms them (the simulator sends a message only once the one before it is confirmed), the
# link runs until the simulator has played its script, and each wait has a generous bound that
# says what did not happen.
set -euo pipefail
kabsim="$1"
link="$2"
work="$(mktemp -d)"
sim=""
linkpid=""
trap 'kill $sim $linkpid 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
    echo "$1"
    for out in kabsim.out link.out; do
        [ -f "$work/$out" ] && { echo "--- $out"; cat "$work/$out"; }
    done
    exit 1
}

cat > "$work/call.kab" <<'SCRIPT'
line 3 lift
line 3 dial 5551234 pace 0
line 3 answer
line 3 hangup
SCRIPT

"$kabsim" --pty --wait-start --script "$work/call.kab" > "$work/kabsim.out" 2>&1 &
sim=$!
deadline=$((SECONDS + 30))
until grep -q '^PTY ' "$work/kabsim.out" 2>/dev/null; do
    kill -0 "$sim" 2>/dev/null || fail "the simulator ended without giving a pty"
    [ "$SECONDS" -lt "$deadline" ] || fail "the simulator gave no pty within 30 s"
    sleep 0.05
done
pty="$(sed -n 's/^PTY //p' "$work/kabsim.out" | head -n 1)"

# The script starts with the link's start frame; the simulator exits once every message of
# it is confirmed or given up. --seconds is only a bound.
"$link" --device "$pty" --seconds 85 > "$work/link.out" &
linkpid=$!
deadline=$((SECONDS + 75))
while kill -0 "$sim" 2>/dev/null; do
    kill -0 "$linkpid" 2>/dev/null || fail "the link ended before the simulator finished its script"
    [ "$SECONDS" -lt "$deadline" ] || fail "the simulator did not finish its script within 75 s"
    sleep 0.1
done
status=0
wait "$sim" || status=$?
sim=""
kill -TERM "$linkpid" 2>/dev/null || true
wait "$linkpid" || fail "the link did not end cleanly"
linkpid=""

grep '^booth ' "$work/link.out" > "$work/events" || true
cat > "$work/expected" <<'EVENTS'
booth 3: event 2
booth 3: event 3 5
booth 3: event 3 5
booth 3: event 3 5
booth 3: event 3 1
booth 3: event 3 2
booth 3: event 3 3
booth 3: event 3 4
booth 3: event 4
booth 3: event 5
EVENTS
if ! diff -u "$work/expected" "$work/events"; then
    cat "$work/link.out"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    fail "simulator exit status $status (3: a message was never confirmed)"
fi
grep -E '^(cpu|confirmations):' "$work/link.out"
echo "pty call: 10 events in order, every message confirmed"
