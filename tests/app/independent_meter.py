#!/usr/bin/env python3
"""A taximeter on a pseudo-terminal, written from the line's frame rules alone.

It shares no code with the program or its simulator, so that a check against it
catches a fault both of those could share. It answers request frames, holds a
settings block, three passwords and a clock, and logs every frame it receives with
its arrival time (one JSON object a line) for the caller to check bytes, order
and spacing.

Frame rules it relies on: a request is L bytes: L, command, password value (4 bytes,
big-endian), password digit count, payload, checksum; all L bytes add up to 0
modulo 256. A reply is length, code, body, checksum, adding up to 0 as well.

Usage: independent_meter.py --link PATH --log FILE [--password VALUE:COUNT]
       [--shift-open] [--silent HEX[,HEX...]] [--refuse-dates] [--wrong-code HEX]
"""

import argparse
import json
import os
import select
import signal
import sys
import termios
import time
import tty

READ_SETTINGS = 0x70
SETTINGS_FOLLOW = 0x71
SHIFT_OPEN = 0x90
SET_TIME, SET_DATE = 0x93, 0x94
TIME_ACCEPTED, DATE_ACCEPTED, INVALID_DATA = 0x95, 0x96, 0x97
PASSWORD_COMMANDS = {0x98: "admin", 0x99: "taximeter", 0x9C: "shift"}
HEADER_COMMANDS = {0x62 + n: n for n in range(5)}
TARIFF_COMMANDS = {0x67: 0, 0x68: 1, 0x69: 2, **{0x20 + n: 3 + n for n in range(6)}}
WRITE_ACK = 0x01          # any code but the shift-open one is taken as a good write reply
WRONG_PASSWORD = 0x72     # a read with another password gets this code instead of the block
ANSWER_AFTER_S = 0.030    # the meter thinks a little before it answers


def checksum(data):
    return (256 - sum(data) % 256) % 256


def reply_frame(code, body=b""):
    head = bytes([(3 + len(body)) & 0xFF, code]) + body
    return head + bytes([checksum(head)])


def be32(value):
    return (value & 0xFFFFFFFF).to_bytes(4, "big")


class Meter:
    def __init__(self, password=(0, 0), shift_open=False, silent=(), refuse_dates=False, wrong_code=None):
        self.password = password
        self.shift_open = shift_open
        self.silent = set(silent)
        self.refuse_dates = refuse_dates
        self.wrong_code = wrong_code
        self.header_lines = [("Строка %d" % (n + 1)).encode("cp866").ljust(24, b" ") for n in range(5)]
        self.tariffs = [[1000 + t, 2000 + t, 300 + t, 40 + t] for t in range(9)]
        self.switch_on = [(6, 0), (22, 30)]
        self.pulses = 1000
        self.passwords = {}
        self.date = None
        self.time = None

    def settings_body(self):
        body = b"".join(self.header_lines) + bytes(4)
        body += b"".join(be32(v) for t in self.tariffs[:3] for v in t)
        body += bytes([self.switch_on[0][0], self.switch_on[0][1], self.switch_on[1][0], self.switch_on[1][1]])
        body += bytes(2) + (self.pulses & 0xFFFF).to_bytes(2, "big")
        body += b"".join(be32(v) for t in self.tariffs[3:] for v in t)
        return body

    def answer(self, frame):
        """The reply to one well-formed request, or None for no answer."""
        command = frame[1]
        if command in self.silent:
            return None
        if self.wrong_code is not None:
            return reply_frame(self.wrong_code)
        typed = (int.from_bytes(frame[2:6], "big"), frame[6])
        payload = frame[7:-1]
        if command == READ_SETTINGS:
            if typed != self.password:
                return reply_frame(WRONG_PASSWORD)
            return reply_frame(SETTINGS_FOLLOW, self.settings_body())
        if self.shift_open:
            return reply_frame(SHIFT_OPEN)
        if command in HEADER_COMMANDS:
            self.header_lines[HEADER_COMMANDS[command]] = bytes(payload)
            return reply_frame(WRITE_ACK)
        if command in TARIFF_COMMANDS:
            t = TARIFF_COMMANDS[command]
            self.tariffs[t] = [int.from_bytes(payload[i:i + 4], "big") for i in range(0, 16, 4)]
            if t < 2:
                self.switch_on[t] = (payload[16], payload[17])
                self.pulses = int.from_bytes(payload[18:20], "big")
            else:
                self.pulses = int.from_bytes(payload[16:20], "big")
            return reply_frame(WRITE_ACK)
        if command in PASSWORD_COMMANDS:
            self.passwords[PASSWORD_COMMANDS[command]] = (int.from_bytes(payload[0:4], "big"), payload[4])
            return reply_frame(WRITE_ACK)
        if command == SET_DATE:
            day, month, _year = payload
            if self.refuse_dates or not (1 <= day <= 31 and 1 <= month <= 12):
                return reply_frame(INVALID_DATA)
            self.date = tuple(payload)
            return reply_frame(DATE_ACCEPTED)
        if command == SET_TIME:
            hour, minute = payload
            if hour > 23 or minute > 59:
                return reply_frame(INVALID_DATA)
            self.time = tuple(payload)
            return reply_frame(TIME_ACCEPTED)
        return None


class FrameReader:
    """Cuts the byte stream into frames by their length byte; a damaged frame is dropped."""

    def __init__(self):
        self.pending = bytearray()

    def feed(self, data):
        self.pending += data
        frames = []
        while self.pending:
            length = self.pending[0]
            if length < 8:
                del self.pending[0]
                continue
            if len(self.pending) < length:
                break
            frame = bytes(self.pending[:length])
            del self.pending[:length]
            frames.append((frame, sum(frame) % 256 == 0))
        return frames


def open_line(link):
    master, slave = os.openpty()
    tty.setraw(master)
    attrs = termios.tcgetattr(slave)
    tty.setraw(slave)
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.ttyname(slave), link)
    return master, slave


def serve(meter, link, log_path, stop_after_s=None):
    master, slave = open_line(link)   # the slave end stays open so the line never hangs up
    reader = FrameReader()
    started = time.monotonic()
    with open(log_path, "a", buffering=1) as log:
        log.write(json.dumps({"event": "ready", "t": 0.0, "device": os.ttyname(slave)}) + "\n")
        running = True

        def stop(*_):
            nonlocal running
            running = False

        signal.signal(signal.SIGTERM, stop)
        signal.signal(signal.SIGINT, stop)
        while running and (stop_after_s is None or time.monotonic() - started < stop_after_s):
            ready, _, _ = select.select([master], [], [], 0.1)
            if not ready:
                continue
            try:
                data = os.read(master, 4096)
            except OSError:
                time.sleep(0.01)
                continue
            arrived = time.monotonic() - started
            for frame, intact in reader.feed(data):
                record = {"event": "frame", "t": round(arrived, 4), "bytes": frame.hex(), "intact": intact}
                answer = meter.answer(frame) if intact else None
                if answer is not None:
                    time.sleep(ANSWER_AFTER_S)
                    os.write(master, answer)
                    record["answer"] = answer.hex()
                log.write(json.dumps(record) + "\n")
        log.write(json.dumps({"event": "state", "passwords": meter.passwords, "date": meter.date,
                              "time": meter.time, "pulses": meter.pulses}) + "\n")
    os.unlink(link)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--link", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--password", default="0:0", help="VALUE:COUNT the read accepts")
    parser.add_argument("--shift-open", action="store_true")
    parser.add_argument("--silent", default="", help="command codes never answered, hex, comma separated")
    parser.add_argument("--refuse-dates", action="store_true")
    parser.add_argument("--wrong-code", default=None, help="answer every request with this code (hex)")
    args = parser.parse_args()
    value, count = (int(x) for x in args.password.split(":"))
    silent = [int(x, 16) for x in args.silent.split(",") if x]
    wrong = int(args.wrong_code, 16) if args.wrong_code else None
    serve(Meter((value, count), args.shift_open, silent, args.refuse_dates, wrong), args.link, args.log)
    return 0


if __name__ == "__main__":
    sys.exit(main())
