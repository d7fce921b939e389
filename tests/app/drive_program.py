#!/usr/bin/env python3
"""Drives the real taxiprog from outside, under a virtual display, against the
independent pty meter, and checks what reaches the meter and what the operator sees.

For every flow it starts a fresh program in a temporary folder whose working file maps
COM1 to the meter's pty, confirms the port dialog, presses the command's button with
the keyboard (Tab order from the list), answers the prompts, and waits for the windows
the flow must show. Then it checks each frame the meter logged: its bytes, the order,
and the spacing in 55 ms ticks (their mean within half a tick, up to two gaps late by a
stall of a busy machine set aside).

Run it inside a display: xvfb-run -a tests/app/drive_program.py BUILD_DIR [FLOW...]
Needs xdotool; with --shots DIR it also saves screenshots (ImageMagick's import).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TICK = 0.055

sys.path.insert(0, HERE)
import independent_meter as meter_rules  # noqa: E402  (frame helpers only: checksum, codes)

sys.path.insert(0, os.path.join(HERE, "..", "support"))
from x_display import find_window, focus, has_icon, keys, xdo  # noqa: E402


def request(command, password, payload=b""):
    value, count = password
    head = bytes([8 + len(payload), command]) + value.to_bytes(4, "big") + bytes([count]) + payload
    return head + bytes([meter_rules.checksum(head)])


ACCESS = (7, 3)       # typed as "007"
SUBSTITUTE = (847, 1)
HEADER_LINES = [("Клише %d" % (n + 1)).encode("cp866").ljust(24, b" ") for n in range(5)]
TARIFF_CODES = [0x67, 0x68, 0x69, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25]


def working_file(link):
    lines = ["[COMMON]"]
    lines += ["mask%d=!%s" % (n + 1, HEADER_LINES[n].decode("cp866").rstrip()) for n in range(5)]
    lines += ["TIMERATE1=600", "TIMERATE2=2230", "PULS=1000"]
    for t in range(9):
        lines += ["[RATES%d]" % (t + 1), "MOV=%d" % (500 + t), "STOP=%d" % (6000 + t), "SET=%d" % (1000 + t),
                  "ABON=%d" % (200 + t)]
    lines += ["[PORTS]", "COM1=%s" % link]
    return ("\r\n".join(lines) + "\r\n").encode("cp866")


def be32(v):
    return (v & 0xFFFFFFFF).to_bytes(4, "big")


def tariff_payload(t):
    amounts = b"".join(be32(v) for v in (500 + t, 6000 + t, 1000 + t, 200 + t))
    if t == 0:
        return amounts + bytes([6, 0]) + (1000).to_bytes(2, "big")
    if t == 1:
        return amounts + bytes([22, 30]) + (1000).to_bytes(2, "big")
    return amounts + be32(1000)


def write_frames():
    frames = [request(0x62 + n, ACCESS, HEADER_LINES[n]) for n in range(5)]
    return frames + [request(TARIFF_CODES[t], ACCESS, tariff_payload(t)) for t in range(9)]


# Each flow: the button's place in the Tab order from the list (negative: Shift+Tab),
# the meter's switches, what to type in order, the frames and their spacing in ticks,
# and the windows the operator must see, in order (by caption).
READ = request(0x70, ACCESS)
REPEAT = "Повторите новый пароль"  # every new password is typed twice
FLOWS = {
    "read": dict(tabs=-5, meter=["--password", "7:3"], typing=[("Введите пароль доступа", "007")],
                 frames=[READ], spacing=[], windows=[], title="Считано_из_таксометра)"),
    "read-wrong-password": dict(tabs=-5, meter=["--password", "5:1"], typing=[("Введите пароль доступа", "007")],
                                frames=[READ], spacing=[], windows=["Ошибка"]),
    "read-no-meter": dict(tabs=-5, meter=["--silent", "70"], typing=[("Введите пароль доступа", "007")],
                          frames=[READ] * 10, spacing=[24] * 9, windows=["Ошибка связи"]),
    "write": dict(tabs=-4, meter=[], typing=[("Введите пароль доступа", "007")],
                  frames=write_frames(), spacing=[10] * 13, windows=["Ok"]),
    "write-shift-open": dict(tabs=-4, meter=["--shift-open"], typing=[("Введите пароль доступа", "007")],
                             frames=write_frames()[:1], spacing=[], windows=["Ошибка"]),
    "write-tariff-1-unanswered": dict(tabs=-4, meter=["--silent", "67"],
                                      typing=[("Введите пароль доступа", "007")],
                                      frames=write_frames()[:5] + [write_frames()[5]] * 9,
                                      spacing=[10] * 5 + [12] * 8, windows=["Внимание"]),
    "date-time": dict(tabs=1, meter=[], typing=[("Введите пароль доступа", "007"),
                                                ("Дата и время", ["5", "3", "09", "14", "30"])],
                      frames=[request(0x94, ACCESS, bytes([5, 3, 9])), request(0x93, ACCESS, bytes([14, 30]))],
                      spacing=[22], windows=["Ок"]),
    "date-time-refused": dict(tabs=1, meter=["--refuse-dates"],
                              typing=[("Введите пароль доступа", "007"),
                                      ("Дата и время", ["5", "3", "09", "14", "30"])],
                              frames=[request(0x94, ACCESS, bytes([5, 3, 9]))], spacing=[],
                              windows=["Ошибка", "Ошибка!"]),
    "password-taximeter": dict(tabs=2, meter=[], typing=[("Введите новый пароль таксометра", "001234"),
                                                         (REPEAT, "001234"), ("Введите пароль доступа", "007")],
                               frames=[request(0x99, ACCESS, be32(1234) + bytes([6]))], spacing=[], windows=["Ок"]),
    "password-shift": dict(tabs=3, meter=[], typing=[("Введите новый пароль сменного отчета", "55"),
                                                     (REPEAT, "55"), ("Введите пароль доступа", "007")],
                           frames=[request(0x9C, ACCESS, be32(55) + bytes([2]))], spacing=[], windows=["Ок"]),
    "password-admin": dict(tabs=4, meter=[], typing=[("Введите новый пароль администратора", "999999"),
                                                     (REPEAT, "999999"), ("Введите пароль доступа", "007")],
                           frames=[request(0x98, ACCESS, be32(999999) + bytes([6]))], spacing=[], windows=["Ок"]),
    # Typed differently the second time: the message, no access prompt, nothing on the line.
    "password-mismatch": dict(tabs=2, meter=[], typing=[("Введите новый пароль таксометра", "1234"),
                                                        (REPEAT, "1243")],
                              frames=[], spacing=[], windows=["Ошибка"]),
    "link-test": dict(tabs=5, meter=["--password", "7:3"], typing=[("Введите пароль доступа", "007")],
                      frames=[READ, request(0x70, SUBSTITUTE), READ, request(0x70, SUBSTITUTE)],
                      spacing=[21, 56, 21], windows=["Проверка таксометров"], hold=6.0, shot="link-test-green"),
    "link-test-no-meter": dict(tabs=5, meter=["--silent", "70"], typing=[("Введите пароль доступа", "007")],
                               frames=[READ, request(0x70, SUBSTITUTE), READ, request(0x70, SUBSTITUTE)],
                               spacing=[21, 56, 21], windows=["Проверка таксометров"], hold=6.0,
                               shot="link-test-red"),
}


def shot(shots, name):
    if shots:
        subprocess.run(["import", "-window", "root", os.path.join(shots, name + ".png")], check=False)


def run_flow(name, flow, build, shots):
    work = tempfile.mkdtemp(prefix="taxiprog-drive-")
    link, log = os.path.join(work, "meter-tty"), os.path.join(work, "meter.log")
    meter = subprocess.Popen([sys.executable, os.path.join(HERE, "independent_meter.py"), "--link", link,
                              "--log", log, *flow["meter"]])
    program = None
    problems = []
    try:
        deadline = time.monotonic() + 5
        while not os.path.exists(link) and time.monotonic() < deadline:
            time.sleep(0.02)
        with open(os.path.join(work, "dRk.cfG"), "wb") as f:
            f.write(working_file(link))
        # The program goes on the virtual display, whatever platform the in-process tests chose.
        on_display = dict(os.environ, QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([os.path.join(os.path.abspath(build), "app", "taxiprog")], cwd=work,
                                   env=on_display, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = find_window("COM-порт")
        if not port:
            return ["the port dialog never showed"], []
        # The icon comes once the dialog is painted, not before it shows.
        if not has_icon(port):
            problems.append("the port dialog was given no icon")
        focus(port)
        keys("Return")
        main = find_window("Ловента-7Н", exact=False)
        if not main:
            return ["the main window never showed"], []
        focus(main)
        tabs = flow["tabs"]
        keys(*(["shift+Tab"] * -tabs if tabs < 0 else ["Tab"] * tabs), "space")
        for title, typed in flow["typing"]:
            prompt = find_window(title)
            if not prompt:
                return problems + ["no window %r" % title], []
            focus(prompt)
            shot(shots, "%s-%s" % (name, "prompt" if isinstance(typed, str) else "dialog"))
            if isinstance(typed, str):
                xdo("type", "--delay", "30", typed)
            else:
                for i, field in enumerate(typed):
                    xdo("type", "--delay", "30", field)
                    if i + 1 < len(typed):
                        keys("Tab")
            keys("Return")
        if name == "write":
            time.sleep(3.5)
            shot(shots, "exchange-mid-write")
        for caption in flow["windows"]:
            window = find_window(caption, timeout=30)
            if not window:
                problems.append("no window %r" % caption)
                continue
            if flow.get("hold"):
                time.sleep(flow["hold"])
                shot(shots, flow["shot"])
            focus(window)
            keys("Escape" if flow.get("hold") else "Return")
        if flow.get("title"):
            time.sleep(0.3)
            if not find_window(flow["title"], timeout=3, exact=False):
                problems.append("the title does not end the file piece with %r" % flow["title"])
            elif find_window("*" + flow["title"], timeout=0.1, exact=False):
                problems.append("the title carries the modified mark")
        time.sleep(0.3)
    finally:
        if program:
            program.terminate()
            program.wait(timeout=10)
        meter.terminate()
        meter.wait(timeout=10)
    found, ticks = check_frames(flow, log)
    shutil.rmtree(work, ignore_errors=True)
    return problems + found, ticks


def check_frames(flow, log):
    problems = []
    with open(log) as f:
        frames = [json.loads(line) for line in f if '"frame"' in line]
    sent = [bytes.fromhex(r["bytes"]) for r in frames]
    if sent != flow["frames"]:
        problems.append("frames %s, expected %s" % ([b.hex() for b in sent], [b.hex() for b in flow["frames"]]))
    times = [r["t"] for r in frames]
    ticks = [round((b - a) / TICK, 2) for a, b in zip(times, times[1:])]
    expected = flow["spacing"][: max(0, len(ticks))]
    if ticks and not spacing_holds(ticks, expected):
        problems.append("spacing %s ticks, expected %s" % (ticks, expected))
    return problems, ticks


# A stall of a busy machine (a late timer event, a slow open of the port) makes one gap late
# by up to a few ticks; under load a flow may meet two of them.
STALL_TICKS = 1.5  # a gap later than this is taken for a stall
LONGEST_STALL_TICKS = 5.0
STALLS_ALLOWED = 2


def spacing_holds(ticks, expected):
    """A wrong delay in the program moves every frame of its kind by a whole tick, and so the
    mean gap; a stall moves one frame. So at most two late gaps are set aside as stalls, and
    the rest must hold to half a tick on average (never less strict than one stall of
    STALL_TICKS spread over them). The exact tick of every step is checked by the engine's
    own tests."""
    if len(ticks) != len(expected):
        return False
    differences = [got - want for got, want in zip(ticks, expected)]
    if any(abs(d) > LONGEST_STALL_TICKS for d in differences):
        return False
    stalls = [d for d in differences if d > STALL_TICKS]
    if len(stalls) > STALLS_ALLOWED:
        return False
    rest = [d for d in differences if d <= STALL_TICKS]
    return not rest or abs(sum(rest)) / len(rest) <= max(0.5, STALL_TICKS / len(rest))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="build folder holding app/taxiprog")
    parser.add_argument("flows", nargs="*", help="flows to run (default: all)")
    parser.add_argument("--shots", help="folder for screenshots")
    args = parser.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    passed = failed = 0
    for name in args.flows or FLOWS:
        problems, ticks = run_flow(name, FLOWS[name], args.build, args.shots)
        print("%s %s (frames %d apart by %s ticks)%s" % ("PASS" if not problems else "FAIL", name,
                                                        len(FLOWS[name]["frames"]), ticks,
                                                        "".join("\n    " + p for p in problems)), flush=True)
        passed, failed = passed + (not problems), failed + bool(problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
