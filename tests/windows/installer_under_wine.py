#!/usr/bin/env python3
"""The Windows installer under Wine, in a fresh prefix, against taxiprog-sim:

  - a silent install (/S): the program's folder under AppData\\Local\\Programs, every file of the
    zip's folder in it, the Start-menu shortcuts starting in Documents\\taxiprog, the entry under
    Apps & features, uninstall.exe with its own version record;
  - the program started from its shortcut, through the port dialog and a read from the meter:
    the working file lands in the shortcut's working folder;
  - the trace shortcut: the same, with the line trace in a new file on the desktop;
  - with taxiprog.exe or taxiprog-cli.exe of the install running: an install with /S, and the
    quiet uninstall, change nothing and end with EXIT_RUNNING; an interactive install asks to
    close it, and Cancel leaves the install as it was;
  - an interactive install, page by page: the licence page, the page of what the folder bundles
    with the licences, the directory, the prompt while the program runs (Retry asks again, and
    after the program is closed goes on), the finish page's link to the licences; the pictures
    made for 96 DPI and, in the Cancel run, for 144 DPI (screenshots in the --shots folder);
  - a second install over the first, and one over an older version: the program replaced, the
    older version's files gone, the operator's files kept; one over the older version that fails
    part-way (a folder where a file of this version goes) puts the older one back whole and ends
    with EXIT_NOT_DONE;
  - a silent uninstall, as Apps & features runs it: the program, its shortcuts and its entry
    gone, the operator's files kept; and the folders the installer made for a /D folder removed
    when empty, and only those.

Run it inside a display:
  xvfb-run -a tests/windows/installer_under_wine.py --installer SETUP.exe --older OLDER-SETUP.exe
      --folder ZIP_FOLDER --sim taxiprog-sim [--shots DIR]
ZIP_FOLDER is the folder the zip holds (what the installer must install); OLDER-SETUP.exe an
installer of an older version holding old-only.txt besides and lacking NEW_ONLY. Needs wine64,
MinGW-w64's gcc, xdotool and ImageMagick.
"""

import argparse
import os
import contextlib
import hashlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
from drive_under_wine import (ACCESS, MODEL, WINE_BIN, Problem, WindowsProgram, focus_surely,  # noqa: E402
                              frames_in, press_until, visible_titles, wait_for, window_exists)
from drive_main_window import press_close_box  # noqa: E402
from program_manifests import PeImage  # noqa: E402
from x_display import find_window, prepare_keyboard, type_text  # noqa: E402

UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\taxiprog"
SHORTCUT = "taxiprog.lnk"
TRACE_SHORTCUT = "taxiprog (журнал обмена).lnk"
JOURNAL_SHORTCUT = "Журнал работ.lnk"
OLD_ONLY = "old-only.txt"
NEW_ONLY = "qt.conf"  # a file the older version lacks
# The installer's and the uninstaller's own exit codes (docs/windows.md).
EXIT_RUNNING, EXIT_NOT_DONE = 3, 4
INSTALLER_TITLE = "Установка taxiprog"
CLOSE_PROMPT = "Закройте taxiprog и нажмите «Повтор»."
FINISH_LINK = "Лицензии и состав программы (папка licenses)"
NEXT, CANCEL, RETRY = 1, 2, 4  # the buttons' control ids: the wizard's Next and Cancel, a message box's Retry
# The sidebar's band of checkers: squares of 8 px at 96 DPI, drawn afresh for each DPI.
CHECKERS = ((0xf5, 0xc4, 0x00), (0x11, 0x11, 0x11))
# What the operator has in the folder before an install over it: it must stay byte for byte.
OPERATORS_FILE = ("парк.dRk", b"[COMMON]\r\nPULS=1234\r\n")


class Prefix(WindowsProgram):
    """A fresh Wine prefix whose COM1 is the simulator, with a home of its own: Wine links the
    Desktop and Documents folders into the home, which must not be the real one."""

    def __init__(self, scratch, link):
        self.home = os.path.join(scratch, "home")
        os.makedirs(self.home)
        self.executable = None
        self.env = dict(os.environ, HOME=self.home, WINEPREFIX=os.path.join(scratch, "wine-prefix"),
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", WINEARCH="win64")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.window_tool = os.path.join(scratch, "installer_window.exe")
        subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-municode", "-o", self.window_tool,
                        os.path.join(HERE, "installer_window.c")], check=True)
        self.prepare_prefix(link)
        folders = self.output("cmd", "/c", "echo %LOCALAPPDATA%&echo %APPDATA%&echo %USERPROFILE%").split()
        self.local_app_data, self.app_data, profile = folders[:3]
        self.documents = profile + "\\Documents"
        self.desktop = profile + "\\Desktop"
        self.program_folder = self.local_app_data + "\\Programs\\taxiprog"
        self.start_menu = self.app_data + "\\Microsoft\\Windows\\Start Menu\\Programs\\taxiprog"
        self.operators_folder = self.documents + "\\taxiprog"

    def output(self, *args):
        return subprocess.run([os.path.join(WINE_BIN, "wine64"), *args], env=self.env, capture_output=True,
                              text=True, errors="replace").stdout

    def unix(self, path):
        return self.output("winepath", "-u", path).strip()

    def run(self, *args, timeout=120):
        return subprocess.run([os.path.join(WINE_BIN, "wine64"), *args], env=self.env, timeout=timeout,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    def popen(self, *args, **kwargs):
        return subprocess.Popen([os.path.join(WINE_BIN, "wine64"), *args], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, **kwargs)

    def windows(self, *prefixes):
        """[(hwnd, title, [(control id, class, text)])] of the visible windows whose titles begin
        so, as installer_window.exe lists them."""
        # Read from a file, not a pipe: the first program after Wine starts again starts its desktop
        # too, which would hold a pipe open for good.
        with tempfile.TemporaryFile() as out:
            subprocess.run([os.path.join(WINE_BIN, "wine64"), self.window_tool, "list", *prefixes], env=self.env,
                           stdout=out, stderr=subprocess.DEVNULL, timeout=60)
            out.seek(0)
            listed = out.read().decode("utf-8", "replace")
        found = []
        for line in listed.splitlines():
            if line.startswith("window "):
                _, hwnd, title = (line.rstrip("\r").split(" ", 2) + [""])[:3]
                found.append((hwnd, title, []))
            elif line.startswith("  control ") and found:
                _, _, _, number, kind, text = (line.rstrip("\r").split(" ", 5) + [""])[:6]
                found[-1][2].append((int(number), kind, text.replace("\\n", "\n")))
        return found

    def window_showing(self, text, prefix=INSTALLER_TITLE, timeout=60):
        """The handle of a window whose controls show text, once one does."""
        found = []

        def showing():
            found[:] = [hwnd for hwnd, _, controls in self.windows(prefix) if any(text in c[2] for c in controls)]
            return bool(found)
        if not wait_for(showing, timeout, step=0.2):
            raise Problem("no window showing %r (shown: %s)" % (text, [(t, [c[2][:40] for c in cs])
                                                                     for _, t, cs in self.windows(prefix)]))
        return found[0]

    def text_of(self, hwnd):
        return "\n".join(c[2] for h, _, controls in self.windows(INSTALLER_TITLE) if h == hwnd for c in controls)

    def press(self, hwnd, control):
        self.run(self.window_tool, "press", hwnd, str(control))

    def uncheck(self, hwnd, control):
        self.run(self.window_tool, "uncheck", hwnd, str(control))

    def close_window(self, hwnd):
        self.run(self.window_tool, "close", hwnd)

    def set_dpi(self, dpi):
        """The screen's DPI, as Windows' display settings set it; read when Wine starts again."""
        self.run("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
        self.wineserver("-k")
        self.wineserver("-w")
        self.wineserver("-p")

    def start(self, windows_path):
        """As Explorer opens a file: the shortcut's target, in the shortcut's working folder."""
        return subprocess.Popen([os.path.join(WINE_BIN, "wine64"), "start", windows_path], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def uninstall_entry(self):
        """The values under the Uninstall key, or {} when there is none. Exported as a .reg file,
        which holds every letter (reg query writes in the ANSI code page)."""
        exported = os.path.join(self.env["WINEPREFIX"], "uninstall-entry.reg")
        if os.path.exists(exported):
            os.remove(exported)
        self.run("reg", "export", UNINSTALL_KEY, self.windows_path(exported), "/y")
        if not os.path.exists(exported):
            return {}
        with open(exported, encoding="utf-16") as f:
            text = f.read()
        values = {}
        for match in re.finditer(r'^"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8}))$', text, re.M):
            name, string, dword = match.groups()
            values[name] = re.sub(r"\\(.)", r"\1", string) if dword is None else "0x" + dword
        return values

    def windows_path(self, unix_path):
        return self.output("winepath", "-w", unix_path).strip()


def read_shortcut(path):
    """A shell link's target, arguments and working folder. (Wine writes the target's path in the
    ANSI code page only, so a target outside ASCII would not be found: the trace shortcut starts
    cmd.exe with the .cmd file as its argument, which Windows takes as well.)"""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    position = 0x4C
    if flags & 0x1:  # the target as an item list
        position += 2 + struct.unpack_from("<H", data, position)[0]
    target = ""
    if flags & 0x2:  # the link information
        size, _, info_flags, _, base = struct.unpack_from("<IIIII", data, position)
        if info_flags & 1:
            end = data.index(b"\0", position + base)
            target = data[position + base:end].decode("latin-1")
        position += size
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "working folder"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, position)[0]
            width = 2 if flags & 0x80 else 1
            raw = data[position + 2:position + 2 + count * width]
            position += 2 + count * width
            strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
    return target, strings.get("arguments", ""), strings.get("working folder", "")


def files_under(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def file_description(path):
    """The FileDescription of an executable's version record."""
    with open(path, "rb") as f:
        record = PeImage(f.read()).resource(16, 1)  # RT_VERSION
    if record is None:
        return None
    text = record.decode("utf-16-le", "replace")
    at = text.find("FileDescription\0")
    if at < 0:
        return None
    value = text[at + len("FileDescription\0"):].lstrip("\0")
    return value[:value.find("\0")]


def checker_square(picture, width):
    """The side of the sidebar's checkers in raw RGB rows of that width: the most common run of
    the band's two colours along the rows that hold both, or 0 when no row does."""
    runs = {}
    for y in range(len(picture) // (3 * width)):
        row = picture[3 * width * y:3 * width * (y + 1)]
        pixels = [tuple(row[i:i + 3]) for i in range(0, len(row), 3)]
        if sum(p in CHECKERS for p in pixels) < 48:  # no band of checkers along this row
            continue
        run, last = 0, None
        for pixel in pixels:
            if pixel == last:
                run += 1
                continue
            if last in CHECKERS and pixel in CHECKERS and run:
                runs[run] = runs.get(run, 0) + 1
            run, last = 1, pixel
    return max(runs, key=runs.get) if runs else 0


class Checks:
    def __init__(self, prefix, zip_folder, sim, link, installer, version, shots):
        self.prefix, self.zip_folder, self.sim, self.link = prefix, zip_folder, sim, link
        self.installer, self.version, self.shots = installer, version, shots
        self.passed = self.failed = 0

    def check(self, name, flow):
        problems = []
        started = time.monotonic()
        try:
            flow(problems)
        except Problem as problem:
            problems.append(str(problem))
        print("%s %s (%.0f s)%s" % ("FAIL" if problems else "PASS", name, time.monotonic() - started,
                                    "".join("\n    " + p for p in problems)), flush=True)
        self.passed, self.failed = self.passed + (not problems), self.failed + bool(problems)

    # --- what an installation leaves -----------------------------------------------------------

    def installed(self, problems, version, extra=(), lacking=()):
        p = self.prefix
        folder = p.unix(p.program_folder)
        want = (files_under(self.zip_folder) - set(lacking)) | {"uninstall.exe", *extra}
        there = files_under(folder) if os.path.isdir(folder) else set()
        for name in sorted(want - there):
            problems.append("not installed: %s" % name)
        for name in sorted(there - want):
            problems.append("installed, but not in the zip: %s" % name)
        if not os.path.isdir(p.unix(p.operators_folder)):
            problems.append("no %s" % p.operators_folder)
        trace_arguments = '/c ""%s\\taxiprog-журнал.cmd""' % p.program_folder
        for shortcut, target, arguments in ((SHORTCUT, p.program_folder + "\\taxiprog.exe", ""),
                                            (TRACE_SHORTCUT, "C:\\windows\\system32\\cmd.exe", trace_arguments),
                                            (JOURNAL_SHORTCUT, p.program_folder + "\\taxiprog-cli.exe",
                                             "journal report --open")):
            path = os.path.join(p.unix(p.start_menu), shortcut)
            if not os.path.isfile(path):
                problems.append("no Start-menu shortcut %s" % shortcut)
                continue
            linked, given, working_folder = read_shortcut(path)
            if (linked.lower(), given.lower()) != (target.lower(), arguments.lower()):
                problems.append("%s starts %s %s, not %s %s" % (shortcut, linked, given, target, arguments))
            if working_folder.lower() != p.operators_folder.lower():
                problems.append("%s starts in %r, not %s" % (shortcut, working_folder, p.operators_folder))
        entry = p.uninstall_entry()
        expected = {"DisplayName": "taxiprog", "DisplayVersion": version, "Publisher": "Разработчики taxiprog",
                    "InstallLocation": p.program_folder, "DisplayIcon": p.program_folder + "\\taxiprog.exe,0",
                    "UninstallString": '"%s\\uninstall.exe"' % p.program_folder,
                    "QuietUninstallString": '"%s\\uninstall.exe" /S _?=%s' % (p.program_folder, p.program_folder)}
        for name, value in expected.items():
            if entry.get(name, "").lower() != value.lower():
                problems.append("Uninstall entry: %s is %r, not %r" % (name, entry.get(name), value))
        size = int(entry.get("EstimatedSize", "0"), 0)
        if not 1000 < size < 200000:
            problems.append("Uninstall entry: EstimatedSize %d KB" % size)
        uninstaller = os.path.join(folder, "uninstall.exe")
        description = file_description(uninstaller) if os.path.isfile(uninstaller) else None
        if not (description or "").startswith("Удаление taxiprog %s" % version):
            problems.append("uninstall.exe's version record: %r" % description)

    def install(self, problems, installer, version, extra=(), lacking=()):
        status = self.prefix.run(installer, "/S")
        if status:
            problems.append("the installer ended with %d" % status)
        self.installed(problems, version, extra, lacking)

    def state(self):
        """Everything an install is: each file of the program's folder with its digest, the
        shortcuts' bytes, the entry's values."""
        p = self.prefix
        found = {}
        for folder in (p.unix(p.program_folder), p.unix(p.start_menu)):
            for name in sorted(files_under(folder)) if os.path.isdir(folder) else []:
                with open(os.path.join(folder, name), "rb") as f:
                    found[os.path.join(folder, name)] = hashlib.sha256(f.read()).hexdigest()
        found["entry"] = p.uninstall_entry()
        return found

    def unchanged(self, problems, before, why):
        after = self.state()
        if after != before:
            changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
            problems.append("%s changed the install: %s" % (why, [os.path.basename(k) for k in changed]))

    # --- a program of the install running -------------------------------------------------------

    @contextlib.contextmanager
    def window_program_running(self):
        """taxiprog.exe of the install, at its port dialog, in a folder of its own; closed at its
        close box when done with, unless closed before (the yielded function does that)."""
        folder = tempfile.mkdtemp(prefix="running-", dir=os.path.dirname(self.link))
        process = subprocess.Popen([os.path.join(WINE_BIN, "wine64"), self.prefix.program_folder + "\\taxiprog.exe"],
                                   cwd=folder, env=self.prefix.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def close():
            if process.poll() is None:
                self.prefix.close_window(self.prefix.windows("COM-порт")[0][0])
                process.wait(timeout=60)
        try:
            if not wait_for(lambda: self.prefix.windows("COM-порт"), 60, step=0.2):
                raise Problem("taxiprog.exe showed no port dialog")
            yield close
        finally:
            if process.poll() is None and self.prefix.windows("COM-порт"):
                close()
            shutil.rmtree(folder, ignore_errors=True)

    @contextlib.contextmanager
    def command_line_program_running(self):
        """taxiprog-cli.exe of the install reading its password from a pipe that gives it none
        until the block ends."""
        pipe = subprocess.Popen([os.path.join(WINE_BIN, "wine64"), self.prefix.window_tool, "hold-pipe", "taxiprog-test"],
                                env=self.prefix.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        program = None
        try:
            if pipe.stdout.readline().strip() != b"ready":
                raise Problem("no pipe for taxiprog-cli")
            program = self.prefix.popen(self.prefix.program_folder + "\\taxiprog-cli.exe", "read",
                                        "--password-file", "\\\\.\\pipe\\taxiprog-test", "-q")
            if pipe.stdout.readline().strip() != b"connected":
                raise Problem("taxiprog-cli did not open the pipe")
            yield
        finally:
            pipe.stdin.close()  # a password it refuses, so that it ends at once
            pipe.wait(timeout=30)
            if program:
                program.wait(timeout=60)

    def running_silently(self, problems, running, command):
        """With a program running, the silent command changes nothing and ends with EXIT_RUNNING."""
        with running():
            before = self.state()
            status = self.prefix.run(*command)
            if status != EXIT_RUNNING:
                problems.append("%s ended with %d, not %d" % (os.path.basename(command[0]), status, EXIT_RUNNING))
            self.unchanged(problems, before, os.path.basename(command[0]))

    # --- the installer page by page ---------------------------------------------------------------

    def shot_of_welcome(self, problems, dpi):
        """A screenshot of the welcome page: its sidebar made for this DPI, unscaled."""
        window = find_window(INSTALLER_TITLE, timeout=30, exact=False)
        shot = os.path.join(self.shots, "installer-welcome-%d.png" % dpi)
        time.sleep(0.5)  # the page's first paint
        subprocess.run(["import", "-window", window, shot], check=True)
        size = subprocess.run(["identify", "-format", "%w", shot], capture_output=True, text=True).stdout
        picture = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True).stdout
        square = checker_square(picture, int(size))
        if square != 8 * dpi // 96:
            problems.append("at %d DPI the sidebar's checkers are %d px, not %d: not the picture made for it, "
                            "or scaled (%s)" % (dpi, square, 8 * dpi // 96, shot))

    def to_the_installation(self, problems, dpi=None):
        """The installer started interactively and taken from its welcome page through the licence
        pages and the directory to the installation. Returns (the process, its window)."""
        installer = self.prefix.popen(self.installer)
        window = self.prefix.window_showing("Вас приветствует")
        if dpi:
            self.shot_of_welcome(problems, dpi)
        self.prefix.press(window, NEXT)
        licence = self.prefix.window_showing("Лицензии на taxiprog пока нет")
        self.prefix.press(licence, NEXT)  # «Принимаю»
        components = self.prefix.text_of(self.prefix.window_showing("Чужие библиотеки в составе taxiprog"))
        for bundled in ("Qt 6.", "GNU LESSER GENERAL PUBLIC LICENSE", "GNU GENERAL PUBLIC LICENSE",
                        "licenses\\mingw-w64.copyright.txt", "GCC Runtime Library Exception"):
            if bundled not in components:
                problems.append("the page of what is bundled lacks %r" % bundled)
        self.prefix.press(window, NEXT)
        self.prefix.window_showing(self.prefix.program_folder)
        self.prefix.press(window, NEXT)  # «Установить»
        return installer, window

    def interactive_retry(self, problems):
        """Over the first install, page by page, with taxiprog.exe running: the prompt to close it;
        Retry while it runs asks again; once it is closed, Retry installs; the finish page's link
        opens the folder of the licences."""
        with self.window_program_running() as close:
            installer, window = self.to_the_installation(problems, dpi=96)
            prompt = self.prefix.window_showing(CLOSE_PROMPT)
            if self.prefix.program_folder + "\\" not in self.prefix.text_of(prompt):
                problems.append("the prompt names no file of the program: %r" % self.prefix.text_of(prompt))
            self.prefix.press(prompt, RETRY)
            if not wait_for(lambda: any(h != prompt for h, _, cs in self.prefix.windows(INSTALLER_TITLE)
                                        if any(CLOSE_PROMPT in c[2] for c in cs)), 30, step=0.2):
                problems.append("Retry with the program still running did not ask again")
            again = self.prefix.window_showing(CLOSE_PROMPT)
            close()
            self.prefix.press(again, RETRY)
        finish = self.prefix.window_showing(FINISH_LINK, timeout=120)
        controls = {c[2]: c[0] for h, _, cs in self.prefix.windows(INSTALLER_TITLE) if h == finish for c in cs}
        # The link opens the folder of the licences.
        self.prefix.press(finish, controls[FINISH_LINK])
        if not wait_for(lambda: self.prefix.windows("licenses"), 30, step=0.2):
            problems.append("the finish page's link opened no folder licenses")
        for folder, _, _ in self.prefix.windows("licenses"):
            self.prefix.close_window(folder)
        self.prefix.uncheck(finish, controls["Запустить taxiprog"])
        self.prefix.press(finish, NEXT)  # «Готово»
        status = installer.wait(timeout=60)
        if status:
            problems.append("the installer ended with %d" % status)
        self.installed(problems, self.version)

    def interactive_cancel(self, problems):
        """With taxiprog.exe running, at 144 DPI: Cancel at the prompt leaves the install as it was."""
        self.prefix.set_dpi(144)
        try:
            with self.window_program_running():
                before = self.state()
                installer, window = self.to_the_installation(problems, dpi=144)
                self.prefix.press(self.prefix.window_showing(CLOSE_PROMPT), CANCEL)
                # The installation page says it stopped, and closes with its Cancel.
                self.prefix.press(self.prefix.window_showing("Установка прервана"), CANCEL)
                status = installer.wait(timeout=60)
                if status != EXIT_RUNNING:
                    problems.append("the installer ended with %d, not %d" % (status, EXIT_RUNNING))
                self.unchanged(problems, before, "the cancelled installer")
        finally:
            self.prefix.set_dpi(96)

    # --- failures and folders ------------------------------------------------------------------

    def failing_part_way(self, problems):
        """Over the older version, with a folder where a file of this version goes: the install
        stops part-way, puts the older version back whole and ends with EXIT_NOT_DONE."""
        squatter = os.path.join(self.prefix.unix(self.prefix.program_folder), NEW_ONLY)
        os.makedirs(squatter)
        try:
            before = self.state()
            status = self.prefix.run(self.installer, "/S")
            if status != EXIT_NOT_DONE:
                problems.append("the installer ended with %d, not %d" % (status, EXIT_NOT_DONE))
            self.unchanged(problems, before, "the failed install")
        finally:
            os.rmdir(squatter)

    def made_folders(self, problems, install_to, there_before, put_after, kept, gone):
        """An install into install_to, with the folders there_before made first and the files
        put_after put in after it; the uninstall must leave kept and remove gone. All of it is
        under the first folder of kept, removed afterwards."""
        p = self.prefix
        for folder in there_before:
            os.makedirs(p.unix(folder), exist_ok=True)
        status = p.run(self.installer, "/S", "/D=" + install_to)
        if status:
            problems.append("the installer into %s ended with %d" % (install_to, status))
        for name in put_after:
            with open(p.unix(name), "w") as f:
                f.write("чужой файл")
        command = p.uninstall_entry().get("QuietUninstallString", "")
        match = re.fullmatch(r'"(.+)" /S (_\?=.+)', command)
        if not match:
            problems.append("no quiet uninstall string: %r" % command)
            return
        status = p.run(match.group(1), "/S", match.group(2))
        if status:
            problems.append("the uninstaller ended with %d" % status)
        if not wait_for(lambda: not os.path.exists(p.unix(install_to)), 60, step=0.5):
            problems.append("left: %s" % install_to)
        for folder in gone:
            if os.path.exists(p.unix(folder)):
                problems.append("the installer's %s is left" % folder)
        for path in kept:
            if not os.path.exists(p.unix(path)):
                problems.append("%s, which the installer did not make or holds a file, is gone" % path)
        shutil.rmtree(p.unix(kept[0]), ignore_errors=True)

    def operators_files(self):
        found = {}
        for folder in (self.prefix.unix(self.prefix.operators_folder), self.prefix.unix(self.prefix.desktop)):
            for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
                path = os.path.join(folder, name)
                if os.path.isfile(path) and (name.endswith((".dRk", ".cfG")) or name.startswith("taxiprog-trace")):
                    with open(path, "rb") as f:
                        found[name] = f.read()
        return found

    def kept(self, problems, before):
        after = self.operators_files()
        for name, content in before.items():
            if after.get(name) != content:
                problems.append("the operator's %s was %s" % (name, "changed" if name in after else "removed"))

    # --- the program from a shortcut -----------------------------------------------------------

    def read_from_shortcut(self, problems, shortcut):
        """Starts a shortcut, confirms the port dialog, reads the meter and closes the window."""
        log = os.path.join(os.path.dirname(self.link), "meter-%d.log" % time.monotonic_ns())
        meter = subprocess.Popen([self.sim, "--link", self.link, "--log", log, "--taximeter-password", ACCESS],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for(lambda: os.path.lexists(self.link), 10):
                raise Problem("the simulator made no link")
            self.prefix.start(self.prefix.start_menu + "\\" + shortcut).wait(timeout=60)
            port = find_window("COM-порт", timeout=60)
            if not port:
                raise Problem("no port dialog (shown: %s)" % visible_titles())
            main = press_until(port, ["Return"], MODEL, exact=False, timeout=10)
            time.sleep(0.5)
            prompt = press_until(main, ["Home", *(["shift+Tab"] * 5), "space"], "Введите пароль доступа")
            focus_surely(prompt)
            type_text(ACCESS)
            main = press_until(prompt, ["Return"], "Считано_из_таксометра)", exact=False, timeout=30, attempts=1)
            time.sleep(0.5)
            press_close_box(main)
            if not wait_for(lambda: not window_exists(main), 30):
                raise Problem("the program did not end at the close box")
        finally:
            meter.stdin.close()
            meter.wait(timeout=10)
        frames = [frame for _, frame in frames_in(log)]
        if not frames or frames[0][:2] != b"\x08\x70":
            problems.append("the meter got no read request: %s" % [f.hex() for f in frames])
        working_file = os.path.join(self.prefix.unix(self.prefix.operators_folder), "dRk.cfG")
        if not wait_for(lambda: os.path.exists(working_file), 10):
            problems.append("no dRk.cfG in the shortcut's working folder %s" % self.prefix.operators_folder)
        else:
            with open(working_file, "rb") as f:
                if b"mask2=!taxiprog-sim" not in f.read():
                    problems.append("dRk.cfG does not hold the block read from the meter")

    def from_shortcut(self, problems):
        self.read_from_shortcut(problems, SHORTCUT)

    def from_trace_shortcut(self, problems):
        desktop = self.prefix.unix(self.prefix.desktop)
        before = set(os.listdir(desktop))
        self.read_from_shortcut(problems, TRACE_SHORTCUT)
        traces = sorted(n for n in set(os.listdir(desktop)) - before if n.startswith("taxiprog-trace"))
        if len(traces) != 1 or not re.fullmatch(r"taxiprog-trace-\d{8}-\d{6}\.txt", traces[0]):
            problems.append("on the desktop, new: %s (one taxiprog-trace-YYYYMMDD-HHMMSS.txt wanted)" % traces)
            return
        with open(os.path.join(desktop, traces[0])) as f:
            trace = f.read()
        if not re.search(r"Z sent 08 70 \*\* \*\* \*\* \*\* 03 ", trace):
            problems.append("the trace lacks the read request, its password masked:\n      %s" % trace[:400])

    # --- uninstall ------------------------------------------------------------------------------

    def uninstall(self, problems):
        """As Apps & features runs it: the entry's quiet uninstall string."""
        command = self.prefix.uninstall_entry().get("QuietUninstallString", "")
        match = re.fullmatch(r'"(.+)" /S (_\?=.+)', command)
        if not match:
            problems.append("no quiet uninstall string: %r" % command)
            return
        before = self.operators_files()
        self.prefix.run(match.group(1), "/S", match.group(2))
        folder = self.prefix.unix(self.prefix.program_folder)
        # The uninstaller runs on from a copy of itself, which it starts and leaves at once.
        if not wait_for(lambda: not os.path.exists(folder), 60, step=0.5):
            problems.append("left in the program's folder: %s" % sorted(files_under(folder)))
        if os.path.exists(self.prefix.unix(self.prefix.start_menu)):
            problems.append("the Start-menu folder is left: %s" % os.listdir(self.prefix.unix(self.prefix.start_menu)))
        if self.prefix.uninstall_entry():
            problems.append("the Uninstall entry is left")
        self.kept(problems, before)
        if not os.path.isdir(self.prefix.unix(self.prefix.operators_folder)):
            problems.append("the operator's folder %s is gone" % self.prefix.operators_folder)


# The folders an install into a /D folder makes, and what the uninstall must do with them: the
# folder to install into, folders there before, files the operator puts in after, what must stay,
# what must go.
MADE_FOLDERS = [
    ("C:\\Программы\\Такси\\taxiprog", ["C:\\Программы"], [],
     ["C:\\Программы"], ["C:\\Программы\\Такси"]),
    ("C:\\Парк\\Такси\\taxiprog", [], ["C:\\Парк\\заметки.txt"],
     ["C:\\Парк", "C:\\Парк\\заметки.txt"], ["C:\\Парк\\Такси"]),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--installer", required=True)
    parser.add_argument("--older", required=True, help="an installer of an older version, with %s, without %s"
                        % (OLD_ONLY, NEW_ONLY))
    parser.add_argument("--folder", required=True, help="the folder the zip holds")
    parser.add_argument("--sim", required=True, help="taxiprog-sim")
    parser.add_argument("--shots", default=".", help="where the screenshots go")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no display: run it under xvfb-run -a")
        return 2
    prepare_keyboard()
    version = re.search(r"taxiprog-([0-9.]+)-setup", os.path.basename(args.installer)).group(1)
    older_version = re.search(r"taxiprog-([0-9.]+)-setup", os.path.basename(args.older)).group(1)
    scratch = tempfile.mkdtemp(prefix="taxiprog-installer-")
    link = os.path.join(scratch, "meter")
    started = time.monotonic()
    prefix = Prefix(scratch, link)
    print("Wine prefix ready in %.0f s" % (time.monotonic() - started), flush=True)
    installer, older = os.path.abspath(args.installer), os.path.abspath(args.older)
    checks = Checks(prefix, os.path.abspath(args.folder), os.path.abspath(args.sim), link, installer, version,
                    os.path.abspath(args.shots))
    kept = {}

    def install_over(installer_path, installer_version, old_only_gone):
        def flow(problems):
            before = checks.operators_files()
            checks.install(problems, installer_path, installer_version)
            checks.kept(problems, before)
            if old_only_gone and os.path.exists(os.path.join(prefix.unix(prefix.program_folder), OLD_ONLY)):
                problems.append("the older version's %s is left" % OLD_ONLY)
        return flow

    def operators_file(problems):
        name, content = OPERATORS_FILE
        with open(os.path.join(prefix.unix(prefix.operators_folder), name), "wb") as f:
            f.write(content)
        kept.update(checks.operators_files())

    quiet_uninstall = [prefix.program_folder + "\\uninstall.exe", "/S", "_?=" + prefix.program_folder]
    try:
        checks.check("a silent install into a fresh prefix", lambda p: checks.install(p, installer, version))
        checks.check("the program from its shortcut, through the port dialog, reads the simulator",
                     checks.from_shortcut)
        checks.check("the trace shortcut: the same, traced into a new file on the desktop", checks.from_trace_shortcut)
        operators_file([])
        checks.check("installed a second time: the program again, the operator's files kept",
                     install_over(installer, version, False))
        for name, running in (("taxiprog.exe", checks.window_program_running),
                              ("taxiprog-cli.exe", checks.command_line_program_running)):
            checks.check("with %s running, a silent install changes nothing and ends with %d" % (name, EXIT_RUNNING),
                         lambda p, running=running: checks.running_silently(p, running, [installer, "/S"]))
        checks.check("with taxiprog.exe running, the quiet uninstall changes nothing and ends with %d" % EXIT_RUNNING,
                     lambda p: checks.running_silently(p, checks.window_program_running, quiet_uninstall))
        checks.check("interactively at 144 DPI, with taxiprog.exe running: the licence pages, then Cancel at the "
                     "prompt to close it leaves the install as it was", checks.interactive_cancel)
        checks.check("interactively over it, with taxiprog.exe running: the licence pages; Retry asks again while "
                     "it runs and installs once it is closed; the finish page's link", checks.interactive_retry)
        checks.check("a silent uninstall: the program, its shortcuts and entry gone, the operator's files kept",
                     checks.uninstall)
        checks.check("an older version installed",
                     lambda p: checks.install(p, older, older_version, [OLD_ONLY], [NEW_ONLY]))
        checks.check("this version over the older one, failing part-way: the older one back whole, ending with %d"
                     % EXIT_NOT_DONE, checks.failing_part_way)
        checks.check("this version over the older one: its files gone, the operator's files kept",
                     install_over(installer, version, True))
        checks.check("uninstalled again", checks.uninstall)
        for case in MADE_FOLDERS:
            checks.check("installed into %s and uninstalled: the folders it made removed once empty, only those"
                         % case[0], lambda p, case=case: checks.made_folders(p, *case))
        checks.check("the operator's files after it all", lambda p: checks.kept(p, kept))
    finally:
        prefix.close()
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
