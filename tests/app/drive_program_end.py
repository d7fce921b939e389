#!/usr/bin/env python3
"""Ends the real taxiprog from outside, under a virtual display, against taxiprog-sim: by
SIGTERM at the port dialog, by SIGTERM, SIGHUP and SIGINT after an edit, and by SIGTERM while
an exchange or the link test is on screen. Each time the program must end by itself, with
status 0, and the working file must hold the edit (or, at the port dialog, stay as it was).
Also presses Esc while a reply trickles in, each byte within the collection's 25 ms pause of
the one before: the exchange window must close within about 1.1 s.

Run it inside a display:  xvfb-run -a tests/app/drive_program_end.py BUILD_DIR
BUILD_DIR holds app/taxiprog and sim/taxiprog-sim. Needs xdotool.
"""

import argparse
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from drive_main_window import MODEL, VERSION, Run  # noqa: E402
from x_display import find_window, focus, keys, prepare_keyboard, type_text, window_name, xdo  # noqa: E402

EDITED = b"PULS=750\r\n"
EXCHANGE_CAPTION = "Идет обмен"
# Esc must close the exchange window this soon: a second of collection at most, a tick, and
# the time xdotool takes to see the window go.
ESC_LIMIT_S = 1.25


def on_screen():
    """What a failure report needs: the program's state and the visible windows' titles."""
    return ", ".join(repr(window_name(w)) for w in xdo("search", "--onlyvisible", "--name", ".")) or "nothing"


def start(run):
    """Confirms the port dialog; the main window, or None."""
    port = find_window("COM-порт", timeout=30)
    if not port:
        state = "running"
        if run.program.poll() is not None:
            errors = run.program.stderr.read().decode(errors="replace").strip().splitlines()
            state = "ended with %s: %s" % (run.program.returncode, " | ".join(errors[-3:]))
        run.check(False, "the port dialog never showed (the program %s; on screen: %s)" % (state, on_screen()))
        return None
    focus(port)
    keys("Return")
    main = find_window(MODEL, exact=False)
    if run.check(main, "the main window never showed"):
        time.sleep(0.3)
    return main


def edit_pulses(run, main):
    """Line 17 becomes 750 pulses; the title shows the modified mark."""
    focus(main)
    keys("Home", *(["Down"] * 16), "Return")
    editor = find_window("Количество импульсов на 1 км")
    if not run.check(editor, "the pulses editor never showed"):
        return False
    focus(editor)
    keys("ctrl+a")
    type_text("750")
    keys("Return")
    return run.check(find_window(MODEL + " (*)-(COM1)" + VERSION, timeout=5), "the title does not show the edit")


def press_command(run, main, tabs, typing):
    """Presses a button by its place in the Tab order from the list, then answers its prompts."""
    focus(main)
    keys(*(["shift+Tab"] * -tabs if tabs < 0 else ["Tab"] * tabs), "space")
    for title, fields in typing:
        prompt = find_window(title)
        if not run.check(prompt, "no window %r" % title):
            return False
        focus(prompt)
        for i, field in enumerate(fields):
            if i:
                keys("Tab")
            if field:
                type_text(field)
        keys("Return")
    return True


def ends_with_the_edit(run, how):
    if not run.check(run.ended(timeout=10), "the program did not end by itself after %s" % how):
        return
    text = run.working_bytes()
    run.check(EDITED in text, "the working file lacks the edit after %s" % how)
    run.check(b"[PORTS]\r\nCOM1=" in text, "the working file lost its [PORTS] after %s" % how)


def sigterm_at_the_port_dialog(run):
    """As Cancel there: the program ends at once, and the working file is neither loaded nor saved."""
    before = run.working_bytes()
    if not run.check(find_window("COM-порт"), "the port dialog never showed"):
        return
    run.program.send_signal(signal.SIGTERM)
    run.check(run.ended(timeout=10), "the program did not end by itself after SIGTERM at the port dialog")
    run.check(run.working_bytes() == before, "the working file changed")


def signal_after_edit(number):
    def flow(run):
        main = start(run)
        if main and edit_pulses(run, main):
            run.program.send_signal(number)
            ends_with_the_edit(run, signal.Signals(number).name)
    return flow


ACCESS = ("Введите пароль доступа", [""])  # the simulator's password is empty
EXCHANGES = {
    "read": dict(tabs=-5, typing=[ACCESS], window=EXCHANGE_CAPTION),
    # A cancelled date and time command shows its failure message: that must not hold the end.
    "date-time": dict(tabs=1, typing=[ACCESS, ("Дата и время", ["5", "3", "09", "14", "30"])],
                      window=EXCHANGE_CAPTION),
    "link-test": dict(tabs=5, typing=[ACCESS], window="Проверка таксометров"),
}


def sigterm_during(name):
    exchange = EXCHANGES[name]

    def flow(run):
        main = start(run)
        if not main or not edit_pulses(run, main):
            return
        if not press_command(run, main, exchange["tabs"], exchange["typing"]):
            return
        if not run.check(find_window(exchange["window"], exact=False), "no window %r" % exchange["window"]):
            return
        time.sleep(0.8)  # the meter is being asked
        run.program.send_signal(signal.SIGTERM)
        ends_with_the_edit(run, "SIGTERM during the %s" % name)
    return flow


def gone(title, timeout):
    """Seconds until no visible window has this title, or None."""
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if not xdo("search", "--onlyvisible", "--name", title):
            return time.monotonic() - start
        time.sleep(0.01)
    return None


def meter_seconds(log):
    """From the simulator's traffic log: when the read request came in, and the time of the
    latest line (the trickle writes one every 24 ms), both on the simulator's clock."""
    request = latest = None
    with open(log) as f:
        for line in f:
            fields = line.split()
            if len(fields) < 2:
                continue
            latest = float(fields[0])
            if request is None and fields[1:4] == ["in", "08", "70"]:
                request = latest
    return request, latest


def esc_on_a_trickle(run, log):
    """The reply is collected from 12 ticks (0.66 s) after the request for a second; Esc is
    pressed 0.95 s after the request, by the simulator's clock, so that it lands in it."""
    main = start(run)
    if not main or not press_command(run, main, EXCHANGES["read"]["tabs"], [ACCESS]):
        return
    window = find_window(EXCHANGE_CAPTION, exact=False)
    if not run.check(window, "the exchange window never showed"):
        return
    focus(window, settle=0)
    deadline = time.monotonic() + 10
    request, latest = meter_seconds(log)
    while (request is None or latest - request < 0.95) and time.monotonic() < deadline:
        time.sleep(0.005)
        request, latest = meter_seconds(log)
    if not run.check(request is not None, "the meter never got the read request"):
        return
    keys("Escape")
    took = gone(EXCHANGE_CAPTION, timeout=15)
    print("    Esc closed the exchange window in %s s" % ("%.2f" % took if took is not None else "never"))
    run.check(took is not None and took <= ESC_LIMIT_S, "Esc took %s s, more than %s s" % (took, ESC_LIMIT_S))
    # About 0.75 s are left of the collection when Esc comes; far less means it met none.
    run.check(took is None or took >= 0.2, "Esc met no collection (%.2f s): the drive's timing is off" % (took or 0))
    run.check(find_window(MODEL, timeout=2, exact=False), "the main window is gone")


FLOWS = {
    "sigterm-at-the-port-dialog": (sigterm_at_the_port_dialog, []),
    "sigterm-after-edit": (signal_after_edit(signal.SIGTERM), []),
    "sighup-after-edit": (signal_after_edit(signal.SIGHUP), []),
    "sigint-after-edit": (signal_after_edit(signal.SIGINT), []),
    "sigterm-during-read": (sigterm_during("read"), ["--fault", "no-answer"]),
    "sigterm-during-date-time": (sigterm_during("date-time"), ["--fault", "no-answer"]),
    "sigterm-during-link-test": (sigterm_during("link-test"), ["--fault", "no-answer"]),
    # 20 ms, not 24: a gap of 24 ms is so close to the 25 ms pause that a moment's delay on a
    # busy machine ends a collection by the quiet rule, and Esc would then not meet one.
    "esc-on-a-trickle": (esc_on_a_trickle, ["--fault", "trickle=20"]),
}
LOGGED = {"esc-on-a-trickle"}  # flows that read the simulator's traffic log


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="build folder holding app/taxiprog and sim/taxiprog-sim")
    parser.add_argument("flows", nargs="*", help="flows to run (default: all)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no display: run it as  xvfb-run -a %s BUILD_DIR" % sys.argv[0])
        return 2
    prepare_keyboard()
    passed = failed = 0
    for name in args.flows or FLOWS:
        flow, meter_args = FLOWS[name]
        log = tempfile.mktemp(prefix="taxiprog-meter-", suffix=".log") if name in LOGGED else None
        run = Run(os.path.abspath(args.build), None, meter_args + (["--log", log] if log else []))
        try:
            flow(run, log) if log else flow(run)
        finally:
            run.finish()
            if log and os.path.exists(log):
                os.remove(log)
        print("%s %s%s" % ("FAIL" if run.problems else "PASS", name, "".join("\n    " + p for p in run.problems)),
              flush=True)
        passed, failed = passed + (not run.problems), failed + bool(run.problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
