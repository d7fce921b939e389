#!/usr/bin/env python3
"""Drives the Windows program under Wine and the Linux program the same way, flow by flow,
against taxiprog-sim, and checks that the two agree on the meter's side and on disk.

Each flow starts a fresh simulator and a fresh program in a fresh folder, drives it from the
keyboard as an operator would (port dialog, command button, prompts, the windows that must
follow), and closes the main window with its close box, which saves the working file (the
session-end flows end the session instead: SIGTERM on Linux, Wine's end of session; the
exit-save flows put a folder in the working file's place, and the edit must be in the rescue
copy, the same on both systems). For
each flow it compares, Windows against Linux:
  - the frames the simulator received: bytes and order, and their spacing in 55 ms ticks
    (within the outside drive's allowance for a loaded machine);
  - the working file after exit, and any settings file the flow saved, byte for byte.
Under Wine it also reads the window styles the program's windows got (the main window sizable,
with a maximise box; the date/time dialog, the exchange window and the link test with neither),
and the resident memory the main window adds to the port dialog's.
The two working files differ only in how [PORTS] names COM1 (the pty on Linux, COM1 on
Windows, where Wine's port table maps COM1 to the pty); that line is set aside.

The Wine prefix is made fresh for the run: HKLM\\Software\\Wine\\Ports maps COM1 to the
simulator's link and leaves COM2 to COM8 empty, so no device of the machine is opened, and
the fonts a Windows has are mapped to metric-compatible free fonts.

Run it inside a display:
  xvfb-run -a tests/windows/drive_under_wine.py --linux BUILD --windows taxiprog.exe [--shots DIR] [FLOW...]
BUILD holds app/taxiprog and sim/taxiprog-sim. Needs wine64, MinGW-w64's gcc, xdotool and
ImageMagick's import.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TICK = 0.055
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
from x_display import find_window, focus, keys, prepare_keyboard, type_text, window_name, xdo  # noqa: E402
from drive_main_window import press_close_box  # noqa: E402
from drive_program import spacing_holds  # noqa: E402

MODEL = 'Таксометр "Ловента-7Н"'
ACCESS = "007"
PORTS_LINE = b"COM1="
# The working file every flow starts from (code page 866), without its [PORTS] section.
BLOCK = ("[COMMON]\r\nmask1=!Такси\r\nmask2=!  ул. Мира, 1\r\nTIMERATE1=600\r\nTIMERATE2=2230\r\n"
         "PULS=1000\r\n[RATES1]\r\nMOV=1050\r\nSTOP=6000\r\nSET=300\r\nABON=0\r\n").encode("cp866")
SAVED_NAME = "тарифы"  # a Cyrillic file name, as an operator would type
WINE_BIN = "/usr/lib/wine"
WS_THICKFRAME, WS_MAXIMIZEBOX = 0x00040000, 0x00010000
# What the main window may add to the port dialog's resident memory: its own controls and data,
# nothing of the 3-D stack (under Wine, Direct3D alone maps some 90 MB).
MAIN_WINDOW_MEMORY_MIB = 10
# Free fonts with the metrics of the ones every Windows has, so that the dialogs are laid out
# as there; Wine's own fonts stand in for Tahoma and MS Shell Dlg.
FONT_REPLACEMENTS = {"Arial": "Liberation Sans", "Microsoft Sans Serif": "Liberation Sans",
                     "MS Sans Serif": "Liberation Sans", "Times New Roman": "Liberation Serif",
                     "Courier New": "Liberation Mono"}


class Problem(Exception):
    pass


def wait_for(condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


class LinuxProgram:
    name = "linux"

    def __init__(self, build):
        self.executable = os.path.join(build, "app", "taxiprog")

    def port_entry(self, link):
        return link.encode()

    def start(self, folder):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_DATA_HOME=os.path.join(folder, "data"))
        return subprocess.Popen([self.executable], cwd=folder, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def rescue_folder(self, folder):
        """Where the program puts a rescue copy: the run's own data folder."""
        return os.path.join(folder, "data", "taxiprog")

    def end_session(self, process):
        """What a logout sends a program here."""
        process.send_signal(signal.SIGTERM)

    def window_styles(self):
        return None  # X has no window styles: the frame checks are the Windows program's

    def close(self):
        pass


class WindowsProgram:
    name = "windows"

    def __init__(self, executable, link, scratch):
        self.executable = os.path.abspath(executable)
        self.env = dict(os.environ, WINEPREFIX=os.path.join(scratch, "wine-prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.styles_tool = os.path.join(scratch, "window_styles.exe")
        subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-o", self.styles_tool,
                        os.path.join(HERE, "window_styles.c")], check=True)
        self.prepare_prefix(link)

    def wine(self, *args, check=True):
        return subprocess.run([os.path.join(WINE_BIN, "wine64"), *args], env=self.env, check=check,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wineserver(self, *args):
        subprocess.run([os.path.join(WINE_BIN, "wineserver"), *args], env=self.env, check=False)

    def prepare_prefix(self, link):
        self.wine("wineboot", "--init")
        self.wineserver("-w")
        ports = "HKLM\\Software\\Wine\\Ports"
        self.wine("reg", "add", ports, "/v", "COM1", "/t", "REG_SZ", "/d", link, "/f")
        for n in range(2, 9):
            self.wine("reg", "add", ports, "/v", "COM%d" % n, "/t", "REG_SZ", "/d", "", "/f")
        for font, stand_in in FONT_REPLACEMENTS.items():
            self.wine("reg", "add", "HKCU\\Software\\Wine\\Fonts\\Replacements", "/v", font, "/t", "REG_SZ",
                      "/d", stand_in, "/f")
        # The port table is read when Wine starts: start it anew, then check what COM1..COM8 are.
        self.wineserver("-k")
        self.wineserver("-w")
        self.wine("cmd", "/c", "exit")
        devices = os.path.join(self.env["WINEPREFIX"], "dosdevices")
        for n in range(1, 9):
            path = os.path.join(devices, "com%d" % n)
            target = os.readlink(path) if os.path.islink(path) else None
            if target != (link if n == 1 else None):
                raise Problem("Wine's COM%d is %r" % (n, target))
        # Kept running between the flows, so each program starts as fast as on a Windows.
        self.wineserver("-p")

    def port_entry(self, link):
        return b"COM1"

    def window_styles(self):
        """(title, style) of each visible top-level window, as Windows gives them to the program."""
        listed = subprocess.run([os.path.join(WINE_BIN, "wine64"), self.styles_tool], env=self.env,
                                capture_output=True, check=True).stdout.decode("utf-8", "replace")
        return [(line[11:].rstrip("\r"), int(line[:10], 16)) for line in listed.splitlines() if line[:2] == "0x"]

    def end_session(self, process):
        """Wine's end of the session: WM_QUERYENDSESSION and WM_ENDSESSION to every window, then
        the processes are ended, as Windows does at logout."""
        self.wine("wineboot", "--end-session", check=False)

    def start(self, folder):
        # The rescue copies of the flows before go; the workshop journal beside them, which every
        # flow adds to, stays.
        rescue = self.rescue_folder(folder)
        for name in os.listdir(rescue) if os.path.isdir(rescue) else []:
            if name.endswith(".dRk"):
                os.remove(os.path.join(rescue, name))
        return subprocess.Popen([os.path.join(WINE_BIN, "wine64"), self.executable], cwd=folder, env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def rescue_folder(self, folder):
        """%LOCALAPPDATA%\\taxiprog of the prefix's user, which Wine sets whatever the environment says."""
        users = os.path.join(self.env["WINEPREFIX"], "drive_c", "users")
        user = next((name for name in sorted(os.listdir(users)) if name != "Public"), "root")
        return os.path.join(users, user, "AppData", "Local", "taxiprog")

    def unix_path(self, windows_path):
        return subprocess.run(["winepath", "-u", windows_path], env=self.env,
                              capture_output=True, text=True).stdout.strip()

    def close(self):
        self.wineserver("-k")


class Run:
    """One flow of one program: a fresh folder, simulator and program."""

    def __init__(self, program, sim, link, shots):
        self.program, self.shots = program, shots
        self.folder = tempfile.mkdtemp(prefix="taxiprog-wine-drive-")
        self.log = os.path.join(self.folder, "meter.log")
        self.meter = subprocess.Popen([sim, "--link", link, "--log", self.log, "--taximeter-password", ACCESS],
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.lexists(link), 10):
            raise Problem("the simulator made no link")
        self.port_entry = program.port_entry(link)
        with open(os.path.join(self.folder, "dRk.cfG"), "wb") as f:
            f.write(b"[PORTS]\r\n" + PORTS_LINE + self.port_entry + b"\r\n" + BLOCK)
        self.process = program.start(self.folder)
        self.main = None

    def shot(self, name, window):
        if self.shots and window:
            time.sleep(0.5)
            subprocess.run(["import", "-window", window, os.path.join(self.shots, "%s-%s.png" % (
                self.program.name, name))], check=False)

    def window(self, title, timeout=20, exact=True):
        found = find_window(title, timeout=timeout, exact=exact)
        if not found:
            raise Problem("no window %r (shown: %s)" % (title, visible_titles()))
        return found

    def press_until(self, window, key_names, title, exact=True, attempts=3, timeout=5):
        return press_until(window, key_names, title, exact, attempts, timeout)

    def open_main_window(self):
        port = self.window("COM-порт", timeout=60)
        self.shot("port-dialog", port)
        at_port_dialog = resident_mib(self.process.pid)
        self.main = self.press_until(port, ["Return"], MODEL, exact=False, timeout=10)
        time.sleep(0.5)
        if self.program.name == "windows":
            added = resident_mib(self.process.pid) - at_port_dialog
            if added > MAIN_WINDOW_MEMORY_MIB:
                raise Problem("the main window adds %.1f MiB to the port dialog's %.1f MiB resident"
                              % (added, at_port_dialog))
        return self.main

    def expect_frame(self, title, sizable):
        """The window whose title begins with title has a sizing border and a maximise box when
        sizable, and neither otherwise (Windows only: X has no window styles)."""
        styles = self.program.window_styles()
        if styles is None:
            return
        style = next((style for name, style in styles if name.startswith(title)), None)
        if style is None:
            raise Problem("no window %r among %s" % (title, [name for name, _ in styles]))
        wanted = WS_THICKFRAME | WS_MAXIMIZEBOX if sizable else 0
        if style & (WS_THICKFRAME | WS_MAXIMIZEBOX) != wanted:
            raise Problem("%r has the style 0x%08X: %s" % (
                title, style, "not sizable" if sizable else "a sizing border or a maximise box"))

    def command(self, tabs, prompt):
        """A command button, reached by Tab from the list (negative: Shift+Tab), up to its first prompt."""
        return self.press_until(self.main, ["Home", *(["shift+Tab"] * -tabs if tabs < 0 else ["Tab"] * tabs), "space"],
                                prompt)

    def answer(self, prompt, fields, then, exact=True, timeout=30):
        focus_surely(prompt)
        for i, field in enumerate(fields):
            if i:
                keys("Tab")
            type_text(field)
        return self.press_until(prompt, ["Return"], then, exact=exact, timeout=timeout, attempts=1)

    def acknowledge(self, box):
        focus_surely(box)
        keys("Return")
        wait_for(lambda: not window_exists(box), 5)

    def close_and_collect(self):
        """The close box, then what the run left: frames, working file, saved files."""
        if self.main:
            time.sleep(0.5)
            press_close_box(self.main)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Problem("the program did not end at the close box")
        files = {}
        for name in sorted(os.listdir(self.folder)):
            if name.endswith((".dRk", ".cfG")) and os.path.isfile(os.path.join(self.folder, name)):
                with open(os.path.join(self.folder, name), "rb") as f:
                    files[name] = f.read().replace(PORTS_LINE + self.port_entry + b"\r\n", PORTS_LINE + b"<port>\r\n")
        return files

    def finish(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.meter.stdin.close()  # the simulator stops at the end of its input
        self.meter.wait(timeout=10)
        frames = frames_in(self.log)
        shutil.rmtree(self.folder, ignore_errors=True)
        return frames


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def visible_windows():
    return {w for w in xdo("search", "--onlyvisible", "--name", ".*") if window_name(w)} | set(
        xdo("search", "--onlyvisible", "--name", "^$"))


def visible_titles():
    titles = [window_name(w) for w in xdo("search", "--onlyvisible", "--name", ".")]
    return ", ".join(repr(t) for t in titles if t) or "none"


def window_exists(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True).returncode == 0


def focus_surely(window, timeout=5):
    """Focus a window and wait until the display says it has the focus."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        focus(window, settle=0.2)
        if xdo("getwindowfocus") == [window]:
            return
    focus(window)


def press_until(window, key_names, title, exact=True, attempts=3, timeout=5):
    """Keys to a window until the window that should follow shows: under Wine the first
    input to a window that is not yet active may only activate it."""
    for _ in range(attempts):
        focus_surely(window)
        keys(*key_names)
        found = find_window(title, timeout=timeout, exact=exact)
        if found:
            return found
        if not window_exists(window):
            break
    raise Problem("no window %r after %s (shown: %s)" % (title, " ".join(key_names), visible_titles()))


def takes_focus(window, timeout=5):
    """Focus a window and say whether the display gave it the focus."""
    focus_surely(window, timeout)
    return xdo("getwindowfocus") == [window]


def frames_in(log):
    """The frames the simulator received, each with the time its first byte came, from its log
    (one read a line: seconds, "in" or "out", the bytes in hex, a masked one as 00)."""
    frames, current, started = [], b"", 0.0
    with open(log) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 3 or parts[1] != "in":
                continue
            # The log masks the passwords' values and the checksums ("**"): both programs alike.
            for byte in bytes.fromhex("".join("00" if part == "**" else part for part in parts[2:])):
                if not current:
                    started = float(parts[0])
                current += bytes([byte])
                if len(current) >= max(current[0], 1):
                    frames.append((started, current))
                    current = b""
    if current:
        frames.append((started, current))
    return frames


# The flows. Each drives an open main window; Tab counts are from the list.
def read(run):
    prompt = run.command(-5, "Введите пароль доступа")
    main = run.answer(prompt, [ACCESS], "Считано_из_таксометра)", exact=False)
    run.shot("main-window", main)
    run.expect_frame(MODEL, sizable=True)


def edit_and_save(run):
    main = run.main

    def edit(row, caption, fields):
        editor = run.press_until(main, ["Home", *(["Down"] * row), "Return"], caption)
        focus_surely(editor)
        for i, field in enumerate(fields):
            if i:
                keys("Tab")
            type_text(field)
        keys("Return")
        wait_for(lambda: not window_exists(editor), 5)

    edit(16, "Количество импульсов на 1 км", ["750"])
    # Only digits and signs: Qt under Wine takes each Cyrillic letter typed for the first one.
    edit(0, "Клише: строка 1", ["24-7 365"])
    edit(5, "Тариф 1", ["2000", "7000"])
    edit(14, "Время включения тарифа 1", ["7", "30"])
    # "В файл...". Wine's save dialog has no title: it is the window that comes.
    focus_surely(main)
    before = visible_windows()
    keys("Home", "shift+Tab", "shift+Tab", "space")
    if not wait_for(lambda: visible_windows() - before, 20):
        raise Problem("the save dialog never showed (shown: %s)" % visible_titles())
    saved = os.path.join(run.folder, SAVED_NAME + ".dRk")
    # A dialog still building its file list may drop the first keys, and a loaded machine may show
    # a helper window of the dialog's before the dialog itself: the name goes to the newest new
    # window that takes the focus, over whatever its name field holds, until the file is there.
    for _ in range(3):
        dialog = next((w for w in sorted(visible_windows() - before, reverse=True) if takes_focus(w)), None)
        if dialog is None:
            break
        keys("Home", "shift+End")
        type_text(SAVED_NAME)
        keys("Return")
        if wait_for(lambda: os.path.exists(saved), 10):
            break
    if not os.path.exists(saved):
        raise Problem("no %s.dRk in the start-up folder (there: %s; shown: %s)"
                      % (SAVED_NAME, os.listdir(run.folder), visible_titles()))
    wait_for(lambda: not window_exists(dialog), 5)


def write(run):
    prompt = run.command(-4, "Введите пароль доступа")
    run.answer(prompt, [ACCESS], "Идет обмен...", exact=False)  # a write takes 7.7 s
    run.expect_frame("Идет обмен...", sizable=False)
    run.acknowledge(run.window("Ok", timeout=30))


def date_and_time(run):
    prompt = run.command(1, "Введите пароль доступа")
    dialog = run.answer(prompt, [ACCESS], "Дата и время")
    run.expect_frame("Дата и время", sizable=False)
    run.acknowledge(run.answer(dialog, ["5", "3", "09", "14", "30"], "Ок"))


def password(run):
    prompt = run.command(2, "Введите новый пароль таксометра")
    repeat = run.answer(prompt, ["001234"], "Повторите новый пароль")
    access = run.answer(repeat, ["001234"], "Введите пароль доступа")
    run.acknowledge(run.answer(access, [ACCESS], "Ок"))


def password_mismatch(run):
    """The new password typed differently the second time: the message, and nothing on the line."""
    prompt = run.command(2, "Введите новый пароль таксометра")
    repeat = run.answer(prompt, ["1234"], "Повторите новый пароль")
    run.acknowledge(run.answer(repeat, ["1243"], "Ошибка"))


def link_test(run):
    prompt = run.command(5, "Введите пароль доступа")
    window = run.answer(prompt, [ACCESS], "Проверка таксометров")
    run.expect_frame("Проверка таксометров", sizable=False)
    time.sleep(6.0)
    run.shot("link-test", window)
    focus_surely(window)
    keys("Escape")
    wait_for(lambda: not window_exists(window), 5)


def session_end(run):
    """Logout after an edit, with no close box: the working file must hold the edit all the same."""
    edit_pulses(run)
    run.program.end_session(run.process)
    run.main = None  # gone with the session: no close box to press
    if not wait_for(lambda: run.process.poll() is not None, 30):
        raise Problem("the program outlived the end of the session")
    with open(os.path.join(run.folder, "dRk.cfG"), "rb") as f:
        if b"PULS=750\r\n" not in f.read():
            raise Problem("the working file lacks the edit after the end of the session")


def edit_pulses(run):
    editor = run.press_until(run.main, ["Home", *(["Down"] * 16), "Return"], "Количество импульсов на 1 км")
    focus_surely(editor)
    type_text("750")
    keys("Return")
    wait_for(lambda: not window_exists(editor), 5)
    time.sleep(0.5)


def exit_save_blocked(run):
    """A folder takes the working file's place after an edit: the close box shows the failure,
    naming the file, the reason and the rescue copy, which holds the edit; the exit status says
    the working file was not written."""
    edit_pulses(run)
    working = os.path.join(run.folder, "dRk.cfG")
    os.remove(working)
    os.mkdir(working)
    press_close_box(run.main)
    run.main = None  # closed already
    box = run.window("Ошибка", timeout=30)
    run.shot("exit-save-failed", box)
    run.acknowledge(box)
    if not wait_for(lambda: run.process.poll() is not None, 30):
        raise Problem("the program did not end after the failed exit save")
    if run.process.returncode != 1:
        raise Problem("exit status %s after a failed exit save" % run.process.returncode)
    folder = run.program.rescue_folder(run.folder)
    copies = sorted(n for n in os.listdir(folder) if n.endswith(".dRk")) if os.path.isdir(folder) else []
    if len(copies) != 1 or not copies[0].startswith("dRk.cfG-"):
        raise Problem("rescue copies in %s: %s" % (folder, copies))
    with open(os.path.join(folder, copies[0]), "rb") as f:
        rescued = f.read()
    if b"PULS=750\r\n" not in rescued:
        raise Problem("the rescue copy lacks the edit")
    run.rescued = rescued


def session_end_save_blocked(run):
    """The session ends after an edit while a folder stands at the working file's name: nobody is
    there to answer a box, so none shows; the edit is in the rescue copy all the same."""
    edit_pulses(run)
    working = os.path.join(run.folder, "dRk.cfG")
    os.remove(working)
    os.mkdir(working)
    run.program.end_session(run.process)
    run.main = None
    boxed = False
    deadline = time.monotonic() + 30
    while run.process.poll() is None and time.monotonic() < deadline:
        boxed = boxed or bool(xdo("search", "--onlyvisible", "--name", "^Ошибка$"))
        time.sleep(0.05)
    if run.process.poll() is None:
        raise Problem("the program outlived the end of the session")
    if boxed:
        raise Problem("a box showed at the end of the session")
    folder = run.program.rescue_folder(run.folder)
    copies = sorted(n for n in os.listdir(folder) if n.endswith(".dRk")) if os.path.isdir(folder) else []
    if len(copies) != 1:
        raise Problem("rescue copies in %s: %s" % (folder, copies))
    with open(os.path.join(folder, copies[0]), "rb") as f:
        run.rescued = f.read()
    if b"PULS=750\r\n" not in run.rescued:
        raise Problem("the rescue copy lacks the edit")


# The session's end comes last: it ends everything Wine runs.
FLOWS = {"read": read, "edit-and-save": edit_and_save, "write": write, "date-and-time": date_and_time,
         "password": password, "password-mismatch": password_mismatch, "link-test": link_test,
         "exit-save-blocked": exit_save_blocked, "session-end": session_end,
         "session-end-save-blocked": session_end_save_blocked}
# The link test runs until Esc: only the frames both runs sent in its first cycles are compared.
COMPARED_FRAMES = {"link-test": 4}
OFF_THE_LINE = {"edit-and-save", "password-mismatch", "exit-save-blocked", "session-end", "session-end-save-blocked"}


# --- the workshop journal under Wine ----------------------------------------------------------

# What the window program's flows leave in its journal: one record of each exchange.
WINDOW_RECORDS = {"read": "read", "write": "write", "date-and-time": "clock", "password": "password",
                  "link-test": "test"}


def journal_day(windows, sim, link, flows_run):
    """taxiprog-cli.exe's day of work on the journal the window program's flows wrote: a read, a
    partial and a refused write, a write, the clock, a password, the link test, a restore of that
    write and a verify of the file read first; then the journal has one record per exchange,
    every one finished, and its check passes."""
    problems = []
    cli = os.path.join(os.path.dirname(windows.executable), "taxiprog-cli.exe")
    folder = tempfile.mkdtemp(prefix="taxiprog-wine-journal-")
    env = dict(windows.env, TAXIPROG_PASSWORD=ACCESS)

    def meter(*faults):
        started = subprocess.Popen([sim, "--link", link, "--taximeter-password", ACCESS, *faults],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.lexists(link), 10):
            raise Problem("the simulator made no link")
        return started

    def stop(started):
        started.stdin.close()
        started.wait(timeout=10)
        wait_for(lambda: not os.path.lexists(link), 10)

    def run(args, expected=0):
        done = subprocess.run([os.path.join(WINE_BIN, "wine64"), cli, *args], cwd=folder, env=env,
                              capture_output=True, timeout=120)
        out, err = done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
        if expected is not None and done.returncode != expected:
            problems.append("%s ended with %d, not %d: %s" % (" ".join(args), done.returncode, expected, err.strip()))
        return done.returncode, out

    def records():
        _, out = run(["journal", "--json", "--last", "0"])
        return [json.loads(line) for line in out.splitlines() if line.strip()]

    with open(os.path.join(folder, "new.txt"), "w") as f:
        f.write("4321\n")
    try:
        plain = meter()
        try:
            run(["read", "-q", "-o", "old.dRk"])
        finally:
            stop(plain)
        with open(os.path.join(folder, "old.dRk"), "rb") as f:
            old = f.read()
        with open(os.path.join(folder, "wrong.dRk"), "wb") as f:
            f.write(old.replace(b"PULS=1000", b"PULS=1234"))
        for faults, expected in ((("--fault", "silent=0x22"), 4), (("--fault", "refuse=0x62"), 5)):
            faulty = meter(*faults)
            try:
                run(["write", "-q", "wrong.dRk"], expected)
            finally:
                stop(faulty)
        # One meter from the write to the verify: the restore undoes what that meter took.
        plain = meter()
        try:
            run(["write", "-q", "wrong.dRk"])
            for args in (["clock", "-q"], ["password", "shift", "-q", "--new-password-file", "new.txt"],
                         ["test", "-q", "--cycles", "1"]):
                run(args)
            writes = [r for r in records() if r["program"] == "taxiprog-cli" and r["command"] == "write"]
            if writes and writes[0]["ending"] == "done":
                run(["restore", str(writes[0]["number"]), "--yes", "-q"])
                run(["verify", "-q", "old.dRk"])
            else:
                problems.append("the last write of taxiprog-cli is not done: %s" % writes[:1])
        finally:
            stop(plain)
        kept = records()
        by_window = sorted(r["command"] for r in kept if r["program"] == "taxiprog")
        wanted = sorted(WINDOW_RECORDS[name] for name in flows_run if name in WINDOW_RECORDS)
        if by_window != wanted:
            problems.append("the window program's records: %s, not %s" % (by_window, wanted))
        by_cli = list(reversed([(r["command"], r["ending"]) for r in kept if r["program"] == "taxiprog-cli"]))
        wanted_cli = [("read", "done"), ("read", "done"), ("write", "partial"), ("read", "done"), ("write", "refused"),
                      ("read", "done"), ("write", "done"), ("clock", "done"), ("password", "done"), ("test", "done"),
                      ("read", "done"), ("restore", "done"), ("verify", "done")]
        if by_cli != wanted_cli:
            problems.append("taxiprog-cli's records: %s,\n      not %s" % (by_cli, wanted_cli))
        unfinished = [r["number"] for r in kept if not r["finished"]]
        if unfinished:
            problems.append("unfinished records: %s" % unfinished)
        run(["journal", "check"])
        status, out = run(["journal", "report"])
        report = windows.unix_path(out.strip()) if status == 0 else ""
        if status != 0 or not os.path.isfile(report):
            problems.append("journal report made %r" % out.strip())
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return problems


def run_flow(program, name, sim, link, shots):
    run = Run(program, sim, link, shots)
    problems, files = [], {}
    try:
        run.open_main_window()
        FLOWS[name](run)
        files = run.close_and_collect()
        if getattr(run, "rescued", None) is not None:
            files["rescue copy"] = run.rescued
    except Problem as problem:
        problems.append(str(problem))
    finally:
        frames = run.finish()
    return problems, frames, files


def compare(name, linux, windows):
    (linux_problems, linux_frames, linux_files), (windows_problems, windows_frames, windows_files) = linux, windows
    problems = ["linux: " + p for p in linux_problems] + ["windows: " + p for p in windows_problems]
    if problems:
        return problems
    count = COMPARED_FRAMES.get(name)
    if count:
        if min(len(linux_frames), len(windows_frames)) < count:
            return ["fewer than %d frames: linux %d, windows %d" % (count, len(linux_frames), len(windows_frames))]
        linux_frames, windows_frames = linux_frames[:count], windows_frames[:count]
    linux_bytes, windows_bytes = [f for _, f in linux_frames], [f for _, f in windows_frames]
    if name in OFF_THE_LINE:
        if linux_bytes or windows_bytes:
            problems.append("frames sent by a flow off the line: linux %d, windows %d" % (
                len(linux_bytes), len(windows_bytes)))
    elif not linux_bytes:
        problems.append("the Linux program sent nothing")
    if windows_bytes != linux_bytes:
        problems.append("frames differ:\n      linux   %s\n      windows %s" % (
            [f.hex() for f in linux_bytes], [f.hex() for f in windows_bytes]))
    else:
        linux_ticks, windows_ticks = ticks_of(linux_frames), ticks_of(windows_frames)
        if windows_ticks and not spacing_holds(windows_ticks, linux_ticks):
            problems.append("spacing in ticks: linux %s, windows %s" % (linux_ticks, windows_ticks))
    if sorted(linux_files) != sorted(windows_files):
        problems.append("files: linux %s, windows %s" % (sorted(linux_files), sorted(windows_files)))
    for file_name in sorted(set(linux_files) & set(windows_files)):
        if linux_files[file_name] != windows_files[file_name]:
            problems.append("%s differs:\n      linux   %r\n      windows %r" % (
                file_name, linux_files[file_name], windows_files[file_name]))
    return problems


def ticks_of(frames):
    times = [t for t, _ in frames]
    return [round((b - a) / TICK, 2) for a, b in zip(times, times[1:])]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True, help="build folder holding app/taxiprog and sim/taxiprog-sim")
    parser.add_argument("--windows", required=True, help="taxiprog.exe")
    parser.add_argument("--shots", help="folder for screenshots")
    parser.add_argument("flows", nargs="*", help="flows to run (default: all)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no display: run it under xvfb-run -a")
        return 2
    prepare_keyboard()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    # A Russian keyboard, the Latin group second, so that the Cyrillic file name is typed on
    # keys of the layout rather than through keys that xdotool remaps on the fly.
    subprocess.run(["setxkbmap", "-layout", "ru,us"], check=True)
    scratch = tempfile.mkdtemp(prefix="taxiprog-wine-")
    link = os.path.join(scratch, "meter")
    sim = os.path.join(os.path.abspath(args.linux), "sim", "taxiprog-sim")
    linux = LinuxProgram(os.path.abspath(args.linux))
    started = time.monotonic()
    windows = WindowsProgram(args.windows, link, scratch)
    print("Wine prefix ready in %.0f s" % (time.monotonic() - started), flush=True)
    passed = failed = 0
    try:
        for name in args.flows or FLOWS:
            outcomes = [run_flow(program, name, sim, link, args.shots) for program in (linux, windows)]
            problems = compare(name, *outcomes)
            frames = outcomes[1][1]
            print("%s %s (%d frames, %s ticks apart)%s" % (
                "FAIL" if problems else "PASS", name, len(frames), ticks_of(frames),
                "".join("\n    " + p for p in problems)), flush=True)
            passed, failed = passed + (not problems), failed + bool(problems)
        problems = journal_day(windows, sim, link, args.flows or FLOWS)
        print("%s the journal: the window program's records, a day of taxiprog-cli.exe, restore, check%s" % (
            "FAIL" if problems else "PASS", "".join("\n    " + p for p in problems)), flush=True)
        passed, failed = passed + (not problems), failed + bool(problems)
    finally:
        windows.close()
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
