#!/usr/bin/env python3
"""The memory a customer's line trace takes, whatever its size.

Writes a trace of about 300 MB (every kind of line the program writes: reads with their
settings blocks in two runs, whole writes, the link test with the bytes its clearing discards,
clock requests, refused and failed sends and reads, a device name full of terminal escapes, lines
of something else, a line past the longest a trace line may be), then runs, each under
/usr/bin/time -v:
  - taxiprog-cli trace FILE          (the timeline in words, to /dev/null)
  - taxiprog-cli trace FILE --json   (the one JSON line, to /dev/null)
  - taxiprog-sim --replay FILE       (stopped at once, so that it reads the whole trace to count
                                      what the client did not ask for)
and reports each one's peak resident memory against the bound: 64 MiB plus twice the longest
line read as an event. Exit status 1 when any goes past it.

Usage:  bench/trace_memory.py BUILD_DIR [--megabytes N] [--keep FOLDER]
        (BUILD_DIR holds cli/taxiprog-cli and sim/taxiprog-sim)
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MIB = 1024 * 1024
BOUND_BASE = 64 * MIB
LONGEST_TRACE_LINE = 64 * 1024
START_MS = 1797920280000  # 2026-12-22T06:18:00.000Z


def stamp(ms):
    seconds, millis = divmod(ms, 1000)
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(seconds)) + ".%03dZ" % millis


def hex_bytes(values):
    return " ".join("%02X" % (v & 0xFF) for v in values)


def with_checksum(values):
    return values + [(-sum(values)) & 0xFF]


READ_REQUEST = "08 70 ** ** ** ** 06 **"
BLOCK = with_checksum([0x17, 0x71] + [(i * 7) & 0xFF for i in range(276)])
ACK = hex_bytes(with_checksum([3, 0x91]))
REFUSED = hex_bytes(with_checksum([3, 0x97]))


def header_request(i):
    return "20 %02X ** ** ** ** 06 %s **" % (0x62 + i, hex_bytes([0x20] * 24))


def tariff_request(i):
    command = 0x67 + i if i < 3 else 0x1D + i
    return "1C %02X ** ** ** ** 06 %s **" % (command, hex_bytes([0, 0, 4, 0x1A] * 4 + [6, 0, 3, 0xE8]))


class Trace:
    """Lines of a trace, with the time running on."""

    def __init__(self):
        self.ms = START_MS
        self.lines = []
        self.longest_event = 0

    def line(self, what, advance=0):
        text = stamp(self.ms) + " " + what
        self.lines.append(text)
        if len(text) <= LONGEST_TRACE_LINE:
            self.longest_event = max(self.longest_event, len(text))
        self.ms += advance

    def read(self):
        self.line("open /dev/ttyUSB0")
        self.line("sent " + READ_REQUEST, 714)
        self.line("received " + hex_bytes(BLOCK[:140]), 26)
        self.line("received " + hex_bytes(BLOCK[140:]), 51)
        self.line("close", 61)

    def write(self):
        self.line("open /dev/ttyUSB0")
        for i in range(5):
            self.line("sent " + header_request(i), 495)
            self.line("received " + ACK, 55)
        for i in range(9):
            self.line("sent " + tariff_request(i), 495)
            self.line("received " + ACK, 55)
        self.line("close", 60)

    def link_test(self, cycles):
        self.line("open /dev/ttyUSB0")
        for _ in range(cycles):
            self.line("sent " + READ_REQUEST, 1155)
            self.line("received " + REFUSED, 20)
            self.line("sent 08 70 ** ** ** ** 01 **", 3080)
            self.line("discarded " + REFUSED)
        self.line("close", 100)

    def oddities(self):
        self.line("open-failed /dev/ttyUSB1: Устройство занято", 1000)
        self.line("open /dev/x\x1b]0;PWNED\x07\x1b[2J", 5)
        self.line("send-failed " + READ_REQUEST + ": Ошибка ввода-вывода", 10)
        self.line("read-failed Устройство отключено", 10)
        self.line("close", 100)
        self.lines.append("noise that is no trace line")

    def long_lines(self):
        self.line("open /dev/" + "d" * 60000, 5)  # a long event, still a trace line
        self.line("close", 5)
        self.lines.append(stamp(self.ms) + " received " + "00 " * 40000)  # past the longest line


def write_trace(path, megabytes):
    target = megabytes * MIB
    written = 0
    longest = 0
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        round_number = 0
        while written < target:
            trace = Trace()
            trace.ms = START_MS + round_number * 60000
            for _ in range(20):
                trace.read()
                trace.write()
                trace.link_test(5)
            trace.oddities()
            if round_number == 0:
                trace.long_lines()
            text = "\n".join(trace.lines) + "\n"
            out.write(text)
            written += len(text.encode("utf-8"))
            longest = max(longest, trace.longest_event)
            round_number += 1
    return written, longest


def peak_resident(command, stdin=None, stop_after_first_line=False):
    """Runs command under /usr/bin/time -v; its peak resident memory in bytes and its exit status."""
    with tempfile.NamedTemporaryFile("w+", suffix=".time") as report:
        full = ["/usr/bin/time", "-v", "-o", report.name] + command
        if stop_after_first_line:
            process = subprocess.Popen(full, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL)
            process.stdout.readline()
            process.stdin.close()  # the end of its input ends the replay; it then reads to the end
            process.stdout.read()
            status = process.wait()
        else:
            status = subprocess.run(full, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        report.seek(0)
        found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report.read())
        return (int(found.group(1)) * 1024 if found else -1), status


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="build folder holding cli/taxiprog-cli and sim/taxiprog-sim")
    parser.add_argument("--megabytes", type=int, default=300)
    parser.add_argument("--keep", metavar="FOLDER", help="write the trace there and keep it")
    args = parser.parse_args()
    cli = os.path.join(os.path.abspath(args.build), "cli", "taxiprog-cli")
    sim = os.path.join(os.path.abspath(args.build), "sim", "taxiprog-sim")
    folder = args.keep or tempfile.mkdtemp(prefix="taxiprog-trace-memory-")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "trace.txt")
    try:
        size, longest = write_trace(path, args.megabytes)
        bound = BOUND_BASE + 2 * longest
        print("trace: %.1f MiB, longest event line %d bytes; bound %.1f MiB" % (size / MIB, longest, bound / MIB))
        runs = [
            ("taxiprog-cli trace", [cli, "trace", path], False),
            ("taxiprog-cli trace --json", [cli, "trace", path, "--json"], False),
            ("taxiprog-sim --replay", [sim, "--replay", path], True),
        ]
        ok = True
        for name, command, stop in runs:
            started = time.monotonic()
            peak, status = peak_resident(command, stop_after_first_line=stop)
            seconds = time.monotonic() - started
            passed = 0 < peak <= bound
            ok &= passed
            print("%-28s peak %6.1f MiB in %5.1f s, exit %d  %s" % (name + ":", peak / MIB, seconds, status,
                                                                     "ok" if passed else "TOO MUCH"))
        return 0 if ok else 1
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
