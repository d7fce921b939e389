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


def has_icon(window, timeout=15.0):
    """Whether the window is given an icon (_NET_WM_ICON) within timeout seconds. Needs xprop."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        shown = subprocess.run(["xprop", "-id", window, "_NET_WM_ICON"], capture_output=True, text=True).stdout
        if "=" in shown:
            return True
        time.sleep(0.05)
    return False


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


CYRILLIC = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"


def prepare_keyboard():
    """Puts every Cyrillic letter on a key of the display's keyboard, small letter and capital,
    before any program starts on it. Otherwise xdotool types a letter the keyboard lacks by
    binding it to a spare key just for that stroke, and a program still reading the changed
    keyboard (a slow one, on a busy machine) takes the stroke for nothing: the first letter of
    a typed word went missing so. Keys that carry nothing, or only multimedia keys, are used."""
    table = subprocess.run(["xmodmap", "-pke"], capture_output=True, text=True, check=True).stdout
    spare = []
    for line in table.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[0] == "keycode" and (len(fields) == 3 or fields[3].startswith("XF86")):
            spare.append(int(fields[1]))
    letters = [c for c in CYRILLIC]
    if len(spare) < len(letters):
        raise RuntimeError("the display's keyboard has too few spare keys for the Cyrillic letters")
    expressions = []
    for keycode, letter in zip(spare, letters):
        expressions += ["-e", "keycode %d = U%04X U%04X" % (keycode, ord(letter), ord(letter.upper()))]
    subprocess.run(["xmodmap", *expressions], check=True)
