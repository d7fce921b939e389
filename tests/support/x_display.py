"""Driving a program on an X display from outside, as an operator would: find its windows
by title, focus them, press keys and type. Needs xdotool."""

import re
import subprocess
import time


def xdo(*args, check=False):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=check).stdout.split()


def find_window(title, timeout=15.0, exact=True):
    """The newest visible window with this title, waiting up to timeout seconds; None if none came."""
    pattern = "^%s$" % re.escape(title) if exact else re.escape(title)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdo("search", "--onlyvisible", "--name", pattern)
        if found:
            return found[-1]
        time.sleep(0.05)
    return None


def window_name(window):
    result = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True)
    return result.stdout.rstrip("\n")


def focus(window, settle=0.15):
    xdo("windowfocus", "--sync", window)
    time.sleep(settle)


def keys(*names):
    xdo("key", "--delay", "40", *names)


def type_text(text):
    xdo("type", "--delay", "40", text)
