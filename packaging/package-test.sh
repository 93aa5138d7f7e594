#!/usr/bin/env bash
# The Debian package end to end, made from the build tree that is already built:
#   1. cpack makes it; its dependencies come from dpkg-shlibdeps and lintian finds no error;
#   2. dpkg -x unpacks it into a scratch root, where miradel --version names the root's own
#      plug-ins, help and demo files, and the demonstration office plays its call;
#   3. the headless office started as the unit starts it (the state folder from systemd's
#      STATE_DIRECTORY, a control socket) tells a stand-in for systemd's NOTIFY_SOCKET that it
#      is ready once logged in by miradel-ctl, feeds its watchdog, answers miradel-ctl, and on
#      SIGTERM says it stops and ends in order;
#   4. systemd-analyze verifies the unit.
# Every wait is for a line of output, with a generous bound that only says what did not come.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $1"
    for out in cpack.log lintian.out demo.out kabsim.out lcdsim.out office.out notify.out; do
        [ -f "$work/$out" ] && { echo "--- $out"; tail -n 40 "$work/$out"; }
    done
    exit 1
}

# Waits until FILE has a line matching the extended regex PATTERN; fails after BOUND seconds.
wait_for() {
    local file="$1" pattern="$2" bound="$3" what="$4"
    local deadline=$((SECONDS + bound))
    until grep -qE -- "$pattern" "$file" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what did not happen within $bound s"
        sleep 0.05
    done
}

# 1. The package.
(cd "$build" && cpack -G DEB -B "$work/package") > "$work/cpack.log" 2>&1 || fail "cpack"
deb="$(ls "$work"/package/miradel_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in adduser libqt6widgets6 libsqlite3-0 libcups2 libsystemd0 pxlib1 libfmt9; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
arch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
contents="$(dpkg-deb -c "$deb")"
for path in usr/bin/miradel usr/bin/miradel-ctl usr/bin/miradel-import usr/bin/miradel-db \
    usr/bin/miradel-tariff usr/bin/miradel-link usr/bin/miradel-frames usr/bin/miradel-kabsim \
    usr/bin/miradel-lcdsim "usr/lib/$arch/miradel/miradel-emu-m130f.so" \
    "usr/lib/$arch/miradel/miradel-emu-m114f.so" usr/share/miradel/help/index.html \
    usr/share/miradel/demo/prefix.dat usr/share/miradel/demo/fiscal.cfg \
    usr/share/applications/miradel.desktop usr/share/icons/hicolor/scalable/apps/miradel.svg \
    usr/lib/systemd/system/miradel.service usr/share/doc/miradel/copyright \
    usr/share/doc/miradel/changelog.gz usr/share/doc/miradel/examples/99-miradel-controller.rules \
    usr/share/man/man1/miradel.1.gz; do
    grep -q " \./$path\$" <<< "$contents" || fail "the package lacks /$path"
done
for program in miradel miradel-ctl miradel-import miradel-db miradel-tariff miradel-link \
    miradel-frames miradel-kabsim miradel-lcdsim; do
    grep -q " \./usr/share/man/man1/$program.1.gz\$" <<< "$contents" ||
        fail "no manual page for $program"
done
if command -v lintian > /dev/null; then
    lintian "$deb" > "$work/lintian.out" 2>&1 || true
    if grep -q '^E: ' "$work/lintian.out"; then
        fail "lintian finds errors"
    fi
    echo "lintian: $(grep -c '^[EW]: ' "$work/lintian.out" || true) errors and warnings"
fi

# 2. Unpacked into a scratch root, the programs use the root's own files.
root="$work/root"
dpkg -x "$deb" "$root"
"$root/usr/bin/miradel" --version > "$work/version.out" || fail "miradel --version"
for line in "plug-ins: $root/usr/lib/$arch/miradel" "help: $root/usr/share/miradel/help" \
    "demo: $root/usr/share/miradel/demo"; do
    grep -qxF "$line" "$work/version.out" || fail "miradel --version does not say \"$line\": $(cat "$work/version.out")"
done
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" \
    "$root/usr/bin/miradel" --demo --workdir "$work/office" --talk 1 < /dev/null \
    > "$work/demo.out" 2>&1 || fail "the demo office from the package"
for expected in "state: Состояние программы - Норма" "ok panel 1 state 1 calls 1" "demo: done"; do
    grep -qF "$expected" "$work/demo.out" || fail "the demo did not say \"$expected\""
done
cmp -s "$work/office/fiscal.cfg" <(sed 's/$/\r/' "$root/usr/share/miradel/demo/fiscal.cfg" |
    iconv -f UTF-8 -t CP1251) || fail "the demo folder's fiscal.cfg is not the package's"

# 3. The office as the service runs it, on the simulators of the package.
"$root/usr/bin/miradel-kabsim" --pty --stay > "$work/kabsim.out" 2>&1 &
pids+=($!)
mkfifo "$work/lcd.in"
exec 8<> "$work/lcd.in"
"$root/usr/bin/miradel-lcdsim" --pty < "$work/lcd.in" 8>&- > "$work/lcdsim.out" 2>&1 &
pids+=($!)
wait_for "$work/kabsim.out" '^PTY ' 30 "the controller simulator giving a pty"
wait_for "$work/lcdsim.out" '^PTY ' 30 "the terminal-line simulator giving a pty"
# The COM ports the demo put its simulators on, now on these.
com_of() { sed -n "s/^demo: $1 on .* (\(COM[0-9]\) in ports.cfg)$/\1/p" "$work/demo.out"; }
printf '%s=%s\n%s=%s\n' "$(com_of 'booth controller simulator')" \
    "$(sed -n 's/^PTY //p' "$work/kabsim.out" | head -n 1)" \
    "$(com_of 'booth terminals and lamps')" \
    "$(sed -n 's/^PTY //p' "$work/lcdsim.out" | head -n 1)" > "$work/office/ports.cfg"
python3 - "$work/notify" "$work/notify.out" <<'PY' &
import socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
listener.bind(sys.argv[1])
with open(sys.argv[2], "a", buffering=1) as out:
    while True:
        out.write(listener.recv(4096).decode().replace("\n", "|") + "\n")
PY
pids+=($!)
until [ -S "$work/notify" ]; do sleep 0.05; done
# As the unit runs it: no --workdir (STATE_DIRECTORY), commands on the control socket only,
# the watchdog at 2 s.
env -u DISPLAY -u WAYLAND_DISPLAY NOTIFY_SOCKET="$work/notify" WATCHDOG_USEC=2000000 \
    STATE_DIRECTORY="$work/office" "$root/usr/bin/miradel" --headless --control "$work/control" \
    < /dev/null > "$work/office.out" 2>&1 &
office=$!
pids+=($office)
wait_for "$work/office.out" '^control: listening on ' 30 "the control socket"
wait_for "$work/notify.out" '^STATUS=ожидает входа' 30 "the status before the login"
ctl=("$root/usr/bin/miradel-ctl" --socket "$work/control" --timeout 60)
"${ctl[@]}" login qzr40316258 > "$work/ctl.out" || fail "miradel-ctl login: $(cat "$work/ctl.out")"
grep -q '^ok operator 99' "$work/ctl.out" || fail "the login's answer: $(cat "$work/ctl.out")"
wait_for "$work/notify.out" '^READY=1\|STATUS=Состояние программы - Норма$' 30 "READY=1 at Норма"
[ "$(grep -c '^READY=1' "$work/notify.out")" -eq 1 ] || fail "READY=1 more than once"
# The engine feeds the watchdog every second, again and again.
deadline=$((SECONDS + 30))
until [ "$(grep -c '^WATCHDOG=1$' "$work/notify.out")" -ge 2 ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "two pings of the watchdog did not come within 30 s"
    sleep 0.05
done
printf 'show state\nshow kassa\n' | "${ctl[@]}" > "$work/ctl.out" ||
    fail "miradel-ctl with commands on stdin: $(cat "$work/ctl.out")"
[ "$(grep -c '^ok' "$work/ctl.out")" -eq 2 ] || fail "two answers: $(cat "$work/ctl.out")"
if "${ctl[@]}" set-booth 99 1 1 > "$work/ctl.out"; then
    fail "a refused command answered ok: $(cat "$work/ctl.out")"
fi
kill -TERM "$office"
status=0
wait "$office" || status=$?
[ "$status" -eq 0 ] || fail "the office ended with status $status on SIGTERM"
grep -q '^STOPPING=1$' "$work/notify.out" || fail "no STOPPING=1"
grep -q 'получен сигнал остановки' "$work/office.out" || fail "no orderly stop"

# 4. The unit, with its programs in the scratch root.
if command -v systemd-analyze > /dev/null; then
    sed "s|^ExecStart=miradel |ExecStart=$root/usr/bin/miradel |" \
        "$root/usr/lib/systemd/system/miradel.service" > "$work/miradel.service"
    verify="$(systemd-analyze verify --man=no "$work/miradel.service" 2>&1)" ||
        fail "systemd-analyze verify: $verify"
    [ -z "$verify" ] || fail "systemd-analyze verify: $verify"
fi
echo "package: $(basename "$deb") made, unpacked, run"
