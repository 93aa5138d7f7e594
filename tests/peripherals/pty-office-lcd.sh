#!/usr/bin/env bash
# The headless office with both its serial lines on pseudo-terminals, in real time: the booth
# controller simulator on the controller's COM port and the terminal-line simulator on the LCD
# port, three processes. An advance on booth 4 must show "Телефон включен" with the amount on
# its terminal and switch its lamp on; the client's handset is already lifted when the office
# asks the line, and the number dialled as DTMF packets (after a bad packet) must reach the
# booth, which shows it on the terminal. A SIGTERM during a `wait` ends it at once.
# Nothing waits for a fixed span: every step waits for the line of output it needs, each wait
# with a generous bound that only says what did not happen.
set -euo pipefail
office="$1"
kabsim="$2"
lcdsim="$3"
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $1"
    for out in demo.out kabsim.out lcdsim.out office.out; do
        [ -f "$work/$out" ] && { echo "--- $out"; cat "$work/$out"; }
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

# The demonstration office's folder (its scripted demo runs once and exits).
"$office" --demo --workdir "$work/office" --talk 1 > "$work/demo.out" 2>&1 < /dev/null ||
    fail "the demo office that prepares the folder failed"

# The handset of booth 4 (line 3) is lifted: the office finds it so when it asks the line.
echo "line 3 is lifted" > "$work/lifted.kab"  # the lines count from 0
"$kabsim" --pty --stay --script "$work/lifted.kab" > "$work/kabsim.out" 2>&1 &
pids+=($!)
mkfifo "$work/lcd.in" "$work/office.in"
exec 8<> "$work/lcd.in"
# Only this script holds the simulator's input open (8>&-), so closing it here ends it.
"$lcdsim" --pty < "$work/lcd.in" 8>&- > "$work/lcdsim.out" 2>&1 &
lcdsim_pid=$!
pids+=($lcdsim_pid)
wait_for "$work/kabsim.out" '^PTY ' 30 "the controller simulator giving a pty"
wait_for "$work/lcdsim.out" '^PTY ' 30 "the terminal-line simulator giving a pty"
controller_pty="$(sed -n 's/^PTY //p' "$work/kabsim.out" | head -n 1)"
lcd_pty="$(sed -n 's/^PTY //p' "$work/lcdsim.out" | head -n 1)"

# COM1 the controller, COM2 the LCD line with texts, DTMF and lamps on; booth 4's lamp is
# cell 7.
printf 'COM1=%s\nCOM2=%s\n' "$controller_pty" "$lcd_pty" > "$work/office/ports.cfg"
python3 - "$work/office" <<'PY'
import pathlib, struct, sys
folder = pathlib.Path(sys.argv[1])
cfg = bytearray((folder / "app.cfg").read_bytes())
struct.pack_into("<i", cfg, 0, 0)    # COM - АПП: COM1
struct.pack_into("<i", cfg, 492, 1)  # COM - ЖКИ+DTMF: COM2
cfg[190] = 1                         # LCD terminals
cfg[496] = 1                         # lighting control
cfg[497] = 1                         # DTMF
cfg[530 + 3] = 7                     # booth 4's lamp
(folder / "app.cfg").write_bytes(bytes(cfg))
texts = ("Телефон выключен\nДобро пожаловать\nТелефон включен\n\nНабор номера\n\n"
         "Разговор\n\nОшибка набора\nПовторите\nКончились деньги\nПоложите трубку\n")
(folder / "lcd.cfg").write_bytes(texts.encode("cp1251"))
PY

exec 9<> "$work/office.in"
"$office" --headless --workdir "$work/office" < "$work/office.in" 8>&- 9>&- \
    > "$work/office.out" 2>&1 &
office_pid=$!
pids+=($office_pid)
echo "login qzr40316258" >&9
wait_for "$work/office.out" 'Состояние программы - Норма' 60 "the office's start on both lines"
# The unit takes its time after the line opens; the greeting says it is there.
wait_for "$work/lcdsim.out" '^terminal 4: "Телефон выключен" / "Добро пожаловать"$' 60 \
    "the greeting on terminal 4"

echo "advance 4 10.00" >&9
wait_for "$work/office.out" '^ok panel 4 state 2' 30 "the advance on panel 4"
wait_for "$work/lcdsim.out" '^terminal 4: "Телефон включен" / " *10\.00"$' 30 \
    "\"Телефон включен\" with 10.00 on terminal 4"
wait_for "$work/lcdsim.out" '^lamp 7 on$' 30 "booth 4's lamp coming on"
wait_for "$work/lcdsim.out" '^terminal 4: "Набор номера" / ""$' 30 \
    "the lifted handset of booth 4 (\"Набор номера\")"

echo "bad 4" >&8
echo "dial 4 84951234567" >&8
wait_for "$work/lcdsim.out" '^terminal 4: "Набор номера" / "84951234567"$' 60 \
    "the dialled number on terminal 4"
echo "show booths" >&9
# The booth has the whole number: state 11, waiting for the answer.
wait_for "$work/office.out" '^ok 16 booths' 30 "the office's booth rows"
grep -qE '^booth 4 kind [0-9]+ number 4 state 11 ' "$work/office.out" ||
    fail "booth 4 does not hold the whole number"

# Other terminals saw nothing but the greeting.
if grep -E '^terminal ([0-35-9]|1[0-6]):' "$work/lcdsim.out" | grep -vq '"Телефон выключен"'; then
    fail "a terminal other than 4 showed more than the greeting"
fi

# A signal ends a command's wait at once: the office does not sit out its ten minutes (the
# test's own time-out is shorter), and closes in order with booth 4 still active.
echo "show state" >&9
echo "wait 600" >&9
wait_for "$work/office.out" '^ok phase 255' 30 "the office taking the wait"
kill -TERM "$office_pid"
wait "$office_pid" || fail "the office did not end cleanly on SIGTERM"
iconv -f cp1251 -t utf-8 "$work/office/hdop.log" | grep -q 'Завершение программы АПП' ||
    fail "the end of work is not in hdop.log"
exec 8>&-  # the end of its input ends the terminal-line simulator
wait "$lcdsim_pid" || fail "the terminal-line simulator did not end cleanly"
grep -E '^(pacing|frames)' "$work/lcdsim.out" || true
echo "office on two lines: the advance and the dialled number on terminal 4"
