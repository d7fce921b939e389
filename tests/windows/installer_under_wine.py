#!/usr/bin/env python3
"""The Windows installer under Wine, in a fresh prefix, against taxiprog-sim:

  - a silent install (/S): the program's folder under AppData\\Local\\Programs, every file of the
    zip's folder in it, the Start-menu shortcuts starting in Documents\\taxiprog, the entry under
    Apps & features;
  - the program started from its shortcut, through the port dialog and a read from the meter:
    the working file lands in the shortcut's working folder;
  - the trace shortcut: the same, with the line trace in a new file on the desktop;
  - a second install over the first, and one over an older version: the program replaced, the
    older version's files gone, the operator's files kept;
  - a silent uninstall, as Apps & features runs it: the program, its shortcuts and its entry
    gone, the operator's files kept.

Run it inside a display:
  xvfb-run -a tests/windows/installer_under_wine.py --installer SETUP.exe --older OLDER-SETUP.exe
      --folder ZIP_FOLDER --sim taxiprog-sim
ZIP_FOLDER is the folder the zip holds (what the installer must install); OLDER-SETUP.exe an
installer of an older version holding old-only.txt besides. Needs wine64 and xdotool.
"""

import argparse
import os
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
from x_display import find_window, prepare_keyboard, type_text  # noqa: E402

UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\taxiprog"
SHORTCUT = "taxiprog.lnk"
TRACE_SHORTCUT = "taxiprog (журнал обмена).lnk"
OLD_ONLY = "old-only.txt"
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


class Checks:
    def __init__(self, prefix, zip_folder, sim, link):
        self.prefix, self.zip_folder, self.sim, self.link = prefix, zip_folder, sim, link
        self.passed = self.failed = 0

    def check(self, name, flow):
        problems = []
        try:
            flow(problems)
        except Problem as problem:
            problems.append(str(problem))
        print("%s %s%s" % ("FAIL" if problems else "PASS", name, "".join("\n    " + p for p in problems)), flush=True)
        self.passed, self.failed = self.passed + (not problems), self.failed + bool(problems)

    # --- what an installation leaves -----------------------------------------------------------

    def installed(self, problems, version, extra=()):
        p = self.prefix
        folder = p.unix(p.program_folder)
        want = files_under(self.zip_folder) | {"uninstall.exe", *extra}
        there = files_under(folder) if os.path.isdir(folder) else set()
        for name in sorted(want - there):
            problems.append("not installed: %s" % name)
        for name in sorted(there - want):
            problems.append("installed, but not in the zip: %s" % name)
        if not os.path.isdir(p.unix(p.operators_folder)):
            problems.append("no %s" % p.operators_folder)
        trace_arguments = '/c ""%s\\taxiprog-журнал.cmd""' % p.program_folder
        for shortcut, target, arguments in ((SHORTCUT, p.program_folder + "\\taxiprog.exe", ""),
                                            (TRACE_SHORTCUT, "C:\\windows\\system32\\cmd.exe", trace_arguments)):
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
                    "QuietUninstallString": '"%s\\uninstall.exe" /S' % p.program_folder}
        for name, value in expected.items():
            if entry.get(name, "").lower() != value.lower():
                problems.append("Uninstall entry: %s is %r, not %r" % (name, entry.get(name), value))
        size = int(entry.get("EstimatedSize", "0"), 0)
        if not 1000 < size < 200000:
            problems.append("Uninstall entry: EstimatedSize %d KB" % size)

    def install(self, problems, installer, version, extra=()):
        status = self.prefix.run(installer, "/S")
        if status:
            problems.append("the installer ended with %d" % status)
        self.installed(problems, version, extra)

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
        match = re.fullmatch(r'"(.+)" /S', command)
        if not match:
            problems.append("no quiet uninstall string: %r" % command)
            return
        before = self.operators_files()
        self.prefix.run(match.group(1), "/S")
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--installer", required=True)
    parser.add_argument("--older", required=True, help="an installer of an older version, with %s" % OLD_ONLY)
    parser.add_argument("--folder", required=True, help="the folder the zip holds")
    parser.add_argument("--sim", required=True, help="taxiprog-sim")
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
    checks = Checks(prefix, os.path.abspath(args.folder), os.path.abspath(args.sim), link)
    installer, older = os.path.abspath(args.installer), os.path.abspath(args.older)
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

    try:
        checks.check("a silent install into a fresh prefix", lambda p: checks.install(p, installer, version))
        checks.check("the program from its shortcut, through the port dialog, reads the simulator",
                     checks.from_shortcut)
        checks.check("the trace shortcut: the same, traced into a new file on the desktop", checks.from_trace_shortcut)
        operators_file([])
        checks.check("installed a second time: the program again, the operator's files kept",
                     install_over(installer, version, False))
        checks.check("a silent uninstall: the program, its shortcuts and entry gone, the operator's files kept",
                     checks.uninstall)
        checks.check("an older version installed", lambda p: checks.install(p, older, older_version, [OLD_ONLY]))
        checks.check("this version over the older one: its files gone, the operator's files kept",
                     install_over(installer, version, True))
        checks.check("uninstalled again", checks.uninstall)
        checks.check("the operator's files after it all", lambda p: checks.kept(p, kept))
    finally:
        prefix.close()
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
