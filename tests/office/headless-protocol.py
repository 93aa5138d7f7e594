#!/usr/bin/env python3
"""The headless office's protocol, end to end: the office on the controller simulator's
pseudo-terminal, commands on standard input and on a control-socket connection at once, and
a receipt printer that fails every job, so that notices come between the answers.

Standard output must begin with the protocol line, every line on it must be either a result
(ok/error) or carry a notice prefix, and its results must be exactly one per command typed on
standard input, in order. The socket connection must hear exactly the results of its own
commands and no notice.

Nothing waits for a fixed span: every step waits for the line it needs, with a generous bound
that only says what did not happen.
"""
import os
import pathlib
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

OFFICE, KABSIM, EXAMPLES = sys.argv[1:4]
PASSWORD = "qzr40316258"
NOTICE_PREFIXES = ("protocol: ", "control: ", "note: ", "state: ", "message: ", "prompt: ",
                   "printer: ")
BOUND = 60.0


def fail(message, *outputs):
    print("FAIL: " + message)
    for name, lines in outputs:
        print("--- " + name)
    sys.exit(1)


def is_result(line):
    return line.startswith("ok") or line.startswith("error")


class Lines:
    """The lines a stream gives, read on a thread of their own."""

    def __init__(self, stream):
        self.lines = []
        self.ended = threading.Event()
        self._changed = threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            with self._changed:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self._changed.notify_all()
        self.ended.set()

    def wait_for(self, what, done):
        deadline = time.monotonic() + BOUND
        with self._changed:
            while not done(self.lines):
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._changed.wait(left)
        return True


def prepare_folder(folder):
    """The demonstration office's files, in the office's own encoding and line ends."""
    for name in ("ticket.cfg", "avans.cfg", "incass.cfg", "prefix.dat", "kz_1.dat",
                 "zt_1.dat", "year.dat", "lcd.cfg", "rkabin.cfg", "report.cfg", "repstr.cfg",
                 "entfax.cfg", "repfax.cfg", "hround.cfg"):
        text = pathlib.Path(EXAMPLES, name).read_text(encoding="utf-8")
        (folder / name).write_bytes(text.replace("\n", "\r\n").encode("cp1251"))
    (folder / "kassa.dat").write_bytes(bytes(32))
    # Receipts to a spool folder that cannot be made: every job fails.
    (folder / "printer.cfg").write_text("backend = spool\ntarget = receipts\n")
    (folder / "receipts").write_text("a file in the spool folder's place\n")


def main():
    work = pathlib.Path(tempfile.mkdtemp(prefix="miradel-protocol-"))
    processes = []
    try:
        folder = work / "office"
        folder.mkdir()
        prepare_folder(folder)
        # A first start writes app.cfg with its defaults; the advance receipt is then
        # switched on (app.cfg offset 52, "Печать аванса").
        first = subprocess.run([OFFICE, "--headless", "--workdir", str(folder)],
                               input=("login %s\nquit\n" % PASSWORD).encode(),
                               capture_output=True, timeout=BOUND)
        config = bytearray((folder / "app.cfg").read_bytes())
        if len(config) != 632:
            fail("the first start wrote no app.cfg",
                 ("first start", first.stdout.decode("utf-8", "replace").splitlines()))
        config[52] = 1
        (folder / "app.cfg").write_bytes(bytes(config))

        kabsim = subprocess.Popen([KABSIM, "--pty", "--stay"], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        processes.append(kabsim)
        kabsim_out = Lines(kabsim.stdout)
        if not kabsim_out.wait_for("pty", lambda ls: any(l.startswith("PTY ") for l in ls)):
            fail("the controller simulator gave no pty", ("kabsim", kabsim_out.lines))
        pty = next(l for l in kabsim_out.lines if l.startswith("PTY "))[4:]

        control = work / "control"
        office = subprocess.Popen(
            [OFFICE, "--headless", "--workdir", str(folder), "--device", pty, "--control",
             str(control)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT)
        processes.append(office)
        out = Lines(office.stdout)

        typed = []  # the commands typed on standard input

        def type_line(line, answer_prefix):
            typed.append(line)
            office.stdin.write((line + "\n").encode())
            office.stdin.flush()
            want = len(typed)
            if not out.wait_for(line, lambda ls: sum(map(is_result, ls)) >= want):
                fail("no result for \"%s\" on standard output" % line, ("stdout", out.lines))
            result = [l for l in out.lines if is_result(l)][want - 1]
            if not result.startswith(answer_prefix):
                fail("\"%s\" answered \"%s\"" % (line, result), ("stdout", out.lines))

        if not out.wait_for("control", lambda ls: any(l.startswith("control: ") for l in ls)):
            fail("the control socket was not opened", ("stdout", out.lines))
        type_line("login " + PASSWORD, "ok operator 99")
        if not out.wait_for("start", lambda ls: any("Состояние программы - Норма" in l
                                                    for l in ls)):
            fail("the office did not start", ("stdout", out.lines))
        # The call summary's formatted pages, laid out without a display.
        pdf = work / "summary.pdf"
        type_line("export summary today today " + str(pdf), "ok written " + str(pdf))
        if not pdf.read_bytes().startswith(b"%PDF-"):
            fail("the summary's PDF is no PDF", ("stdout", out.lines))

        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.settimeout(BOUND)
        client.connect(str(control))
        heard = []
        received = b""

        def ask(line, answer_prefix):
            nonlocal received
            client.sendall((line + "\n").encode())
            while b"\n" not in received:
                chunk = client.recv(4096)
                if not chunk:
                    fail("the socket closed before \"%s\" was answered" % line,
                         ("socket", heard), ("stdout", out.lines))
                received += chunk
            answer, received = received.split(b"\n", 1)
            heard.append(answer.decode("utf-8", "replace"))
            if not heard[-1].startswith(answer_prefix):
                fail("\"%s\" answered \"%s\" on the socket" % (line, heard[-1]),
                     ("socket", heard), ("stdout", out.lines))

        # Each advance prints a receipt, which fails: a notice comes between the answers.
        type_line("advance 1 5.00", "ok panel 1 state 2")
        ask("advance 2 5.00", "ok panel 2 state 2")
        type_line("wait 0.5", "ok")
        ask("wait 0.5", "ok")
        if not out.wait_for("printer notices",
                            lambda ls: sum(l.startswith("printer: ") for l in ls) >= 2):
            fail("the failed receipts were not told", ("stdout", out.lines))
        type_line("settle 1 calc", "ok panel 1 state 1")
        ask("settle 2 calc", "ok panel 2 state 1")
        ask("quit", "ok exit")
        try:
            code = office.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            fail("the office did not end after quit", ("stdout", out.lines))
        if not out.ended.wait(BOUND):
            fail("standard output did not end with the office", ("stdout", out.lines))
        client.settimeout(5)
        try:
            rest = received + client.recv(4096)
        except OSError:
            rest = received
        client.close()

        lines = out.lines
        if code != 0:
            fail("the office ended with %d" % code, ("stdout", lines))
        if not lines or lines[0] != "protocol: 2":
            fail("standard output does not begin with the protocol line", ("stdout", lines))
        stray = [l for l in lines if not is_result(l) and not l.startswith(NOTICE_PREFIXES)]
        if stray:
            fail("lines that are neither results nor notices: %r" % stray, ("stdout", lines))
        results = [l for l in lines if is_result(l)]
        if len(results) != len(typed):
            fail("%d results on standard output for %d commands typed" %
                 (len(results), len(typed)), ("stdout", lines))
        if rest.strip():
            fail("more on the socket than its answers: %r" % rest, ("socket", heard))
        if any(not is_result(l) for l in heard):
            fail("a notice on the socket", ("socket", heard))
        print("protocol 2: %d results on standard output, %d on the socket, %d notices" %
              (len(results), len(heard), len(lines) - len(results)))
    finally:
        for process in processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
