#!/usr/bin/env python3
"""Drives the real taxiprog from outside, as an operator at the keyboard, under a virtual
display, against taxiprog-sim. Checks what the operator sees (window titles, editor
captions, message boxes) and what the program leaves on disk (the settings file saved,
the working file at exit).

Run it inside a display:  xvfb-run -a tests/app/drive_main_window.py BUILD_DIR [--shots DIR]
BUILD_DIR holds app/taxiprog and sim/taxiprog-sim. Needs xdotool; the close box is
pressed by sending the window manager's close request itself (WM_DELETE_WINDOW through
libX11), so no window manager is needed. With --shots it saves screenshots of the port
dialog, the main window, each editor and a message box (ImageMagick's import).
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x_display import find_window, focus, keys, prepare_keyboard, type_text, window_name, xdo  # noqa: E402

MODEL = 'Таксометр "Ловента-7Н"'
VERSION = "      ver2.0"
# The working file the runs start from: header line 1 "Такси" (code page 866), pulses 1000.
BLOCK = ("[COMMON]\r\nmask1=!Такси\r\nmask2=!  ул. Мира, 1\r\nTIMERATE1=600\r\nTIMERATE2=2230\r\n"
         "PULS=1000\r\n[RATES1]\r\nMOV=1050\r\nSTOP=6000\r\nSET=300\r\nABON=0\r\n").encode("cp866")


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


def press_close_box(window):
    """What a window manager sends when the close box is clicked."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
    x11.XSendEvent(display, int(window), False, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def as_from_the_desktop():
    """The program starts with the signals' default handling, as a desktop starts it, whatever
    the test runner ignores (a shell's background job ignores SIGINT)."""
    for number in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(number, signal.SIG_DFL)


class Run:
    """One start of the program in a fresh folder whose working file maps COM1 to the simulator,
    which gets meter_args as well. The user's data folder, where rescue copies go, is the run's
    own (data/ in the folder). place, when given, gets the folder and returns the one to start
    the program in (a file system mounted there, say)."""

    def __init__(self, build, shots, meter_args=(), place=None):
        self.build, self.shots = build, shots
        self.folder = tempfile.mkdtemp(prefix="taxiprog-drive-")
        self.data = os.path.join(self.folder, "data")
        self.start_folder = place(self.folder) if place else self.folder
        self.link = os.path.join(self.folder, "meter")
        self.meter = subprocess.Popen([os.path.join(build, "sim", "taxiprog-sim"), "--link", self.link, *meter_args],
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.lexists(self.link) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.working_file = os.path.join(self.start_folder, "dRk.cfG")
        with open(self.working_file, "wb") as f:
            f.write(b"[PORTS]\r\nCOM1=" + self.link.encode() + b"\r\n" + BLOCK)
        on_display = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_DATA_HOME=self.data)  # not the tests' offscreen
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan_suppressions.txt")
        on_display["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                            "suppressions=" + suppressions]))
        self.program = subprocess.Popen([os.path.join(build, "app", "taxiprog")], cwd=self.start_folder, env=on_display,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        preexec_fn=as_from_the_desktop)
        self.problems = []

    def check(self, condition, problem):
        if not condition:
            self.problems.append(problem)
        return condition

    def shot(self, name):
        if self.shots:
            time.sleep(0.3)
            subprocess.run(["import", "-window", "root", os.path.join(self.shots, name + ".png")], check=False)

    def working_bytes(self):
        with open(self.working_file, "rb") as f:
            return f.read()

    def ended(self, timeout=15):
        try:
            _, errors = self.program.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            return False
        if self.program.returncode != 0:
            self.problems.append("exit status %d: %s" % (self.program.returncode, errors.decode(errors="replace")[-2000:]))
        return self.program.returncode == 0

    def ending(self, timeout):
        """The exit status and standard error once the program has ended by itself, or None."""
        try:
            _, errors = self.program.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        return self.program.returncode, errors.decode(errors="replace")

    def finish(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.meter.stdin.close()  # the simulator stops at the end of its input
        self.meter.wait(timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)


def port_dialog_cancelled(run):
    """Esc in the start-up port dialog ends the program; the working file stays as it was."""
    before = run.working_bytes()
    port = find_window("COM-порт")
    if not run.check(port, "the port dialog never showed"):
        return
    focus(port)
    keys("Escape")
    run.check(run.ended(), "the program did not end after Esc in the port dialog")
    run.check(not find_window(MODEL, timeout=0.5, exact=False), "the main window showed")
    run.check(run.working_bytes() == before, "the working file changed")


def edit_save_and_close(run):
    port = find_window("COM-порт")
    if not run.check(port, "the port dialog never showed"):
        return
    run.shot("port-dialog")
    focus(port)
    keys("Return")
    main = find_window(MODEL, exact=False)
    if not run.check(main, "the main window never showed"):
        return
    time.sleep(0.3)
    title = MODEL + "-(COM1)" + VERSION
    run.check(window_name(main) == title, "title %r, expected %r" % (window_name(main), title))
    run.shot("main-window")
    focus(main)

    def edit(row, caption, typed, shot=None):
        focus(main)
        keys("Home", *(["Down"] * row), "Return")
        editor = find_window(caption)
        if not run.check(editor, "line %d opened no window %r" % (row + 1, caption)):
            return None
        focus(editor)
        if shot:
            run.shot(shot)
        for i, field in enumerate(typed):
            if i:
                keys("Tab")
            type_text(field)
        keys("Return")
        return editor

    # Line 17, the pulses: 199 is refused with the message, then 750 is taken.
    editor = edit(16, "Количество импульсов на 1 км", ["199"], shot="pulses-editor")
    box = find_window("Ошибка ввода", timeout=5)
    if run.check(box, "pulses 199 gave no message"):
        run.shot("pulses-message")
        focus(box)
        keys("Return")
        focus(editor)
        keys("ctrl+a")
        type_text("750")
        keys("Return")
    run.check(find_window(MODEL + " (*)-(COM1)" + VERSION, timeout=5), "the title does not show the edit")

    # Line 1, a header line typed in Cyrillic; line 6, tariff 1; line 15, switch-on time 1.
    edit(0, "Клише: строка 1", ["Город-24"], shot="header-line-editor")
    edit(5, "Тариф 1", ["2000", "7000"], shot="tariff-editor")
    edit(14, "Время включения тарифа 1", ["7", "30"], shot="switch-on-time-editor")
    time.sleep(0.3)

    # "В файл...": Shift+Tab from the list twice reaches it; the dialog starts in the start-up folder.
    focus(main)
    keys("Home", "shift+Tab", "shift+Tab", "space")
    dialog = find_window("Save As", timeout=10, exact=False) or find_window("Сохранить", timeout=1, exact=False)
    if run.check(dialog, "the save dialog never showed"):
        run.shot("save-dialog")
        focus(dialog)
        type_text("saved")
        keys("Return")
        saved = os.path.join(run.folder, "saved.dRk")
        deadline = time.monotonic() + 5
        while not os.path.exists(saved) and time.monotonic() < deadline:
            time.sleep(0.05)
        if run.check(os.path.exists(saved), "no saved.dRk in the start-up folder"):
            with open(saved, "rb") as f:
                text = f.read()
            run.check(b"PULS=750\r\n" in text, "saved.dRk lacks PULS=750")
            run.check(find_window(MODEL + " (" + saved + ")-(COM1)" + VERSION, timeout=5),
                      "the title does not show the saved file without the asterisk")

    press_close_box(main)
    if not run.check(run.ended(), "the program did not end at the close box"):
        return
    text = run.working_bytes()
    for piece in [b"[PORTS]\r\nCOM1=", "mask1=!Город-24\r\n".encode("cp866"), "mask2=!  ул. Мира, 1\r\n".encode("cp866"),
                  b"TIMERATE1=730\r\n", b"PULS=750\r\n", b"MOV=2000\r\nSTOP=7000\r\n"]:
        if not run.check(piece in text, "the working file at exit lacks %r" % piece):
            key = piece.split(b"=")[0] + b"="
            found = [line for line in text.split(b"\r\n") if line.startswith(key)]
            run.problems.append("    it has %s" % [line.decode("cp866") for line in found])


FLOWS = {"port-dialog-cancelled": port_dialog_cancelled, "edit-save-and-close": edit_save_and_close}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="build folder holding app/taxiprog and sim/taxiprog-sim")
    parser.add_argument("--shots", help="folder for screenshots")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no display: run it as  xvfb-run -a %s BUILD_DIR" % sys.argv[0])
        return 2
    prepare_keyboard()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    failed = 0
    for name, flow in FLOWS.items():
        run = Run(os.path.abspath(args.build), args.shots)
        try:
            flow(run)
        finally:
            run.finish()
        print("%s %s%s" % ("FAIL" if run.problems else "PASS", name, "".join("\n    " + p for p in run.problems)),
              flush=True)
        failed += bool(run.problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
