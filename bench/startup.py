#!/usr/bin/env python3
"""The program's start-up against a bare Qt dialog, in the same display and the same run.

Measures, over several alternating rounds (medians reported):
  - bare:     a bare Qt dialog of the port dialog's kind (bench/bare_dialog --laid-out: eight choices,
              OK and Cancel in Qt's layouts), from process start until it is on screen;
  - fixed:    the bare dialog with one button at a typed-in place (bench/bare_dialog), which looks up
              no font before it is on screen; shown for comparison, not judged against;
  - port:     taxiprog, from process start until its port dialog is on screen;
  - main:     taxiprog, from the Enter that confirms the port dialog until the main window is on screen;
  - memory:   resident memory of the bare dialog on screen, and of taxiprog with its main window on screen.
A window is on screen at the moment the X server maps it (its MapNotify, watched with xev on the
root window), not when a poll finds it, so the times are to the millisecond.
The program passes when port and main each take at most 1.1 times bare, and its memory is at
most 10 MiB above the bare dialog's. Exit status 1 when it does not. The yardstick is the laid-out
dialog because a dialog that is sized by its font, as the port dialog is, has to look the font up
before it can show: some 3 ms here, which the fixed dialog spends only after it is on screen.

The port dialog's probe looks up the system's serial ports, which on Linux are the entries of
/sys/class/tty; a machine with many terminals has a long list there. So by default the runs see
a /sys/class/tty of --ttys entries (150): the machine's own and links to its virtual terminals for
the rest, bind-mounted over the real one in a mount namespace of the benchmark's own (unshare;
as root, or in a user namespace of its own). Where that is not allowed, the machine's own list is
used and the benchmark says so. --ttys 0 uses the machine's own.

Usage:  bench/startup.py BUILD_DIR [--rounds N] [--ttys N]      (BUILD_DIR holds app/taxiprog and bench/bare_dialog)
        bench/startup.py --wine FOLDER [--rounds N]  (FOLDER holds taxiprog.exe and bare_dialog.exe)
Without a display it runs itself under xvfb-run. Needs xdotool and xev. The port dialog's probe opens a
pseudo-terminal that the working file maps to COM1, so the probe does what it does on a real machine.

With --wine the Windows programs run under Wine, in a fresh prefix whose COM1 is that pseudo-terminal
(scripts/wine-prefix); FOLDER is the Windows program's folder with the bare dialog built for Windows
beside taxiprog.exe, for example:
  cmake -S . -B build/windows -DTAXIPROG_BUILD_BENCHMARKS=ON (the rest as scripts/windows configures it)
  cmake --build build/windows --target bare_dialog
  cp build/windows/bare_dialog.exe dist/taxiprog-windows-x64/
On the virtual display Wine waits 2 s for the port dialog's window to be withdrawn, a wait that
only times out there, so under Wine "OK to the main window" holds those 2 s.
"""

import argparse
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TIME_LIMIT = 1.1
TTY_CLASS = "/sys/class/tty"
MOUNTED_MARK = "TAXIPROG_BENCH_TTYS_MOUNTED"
MEMORY_LIMIT_MIB = 10
SCRIPTS = pathlib.Path(__file__).resolve().parent.parent / "scripts"
WINE64 = "/usr/lib/wine/wine64"


def find_window(title, timeout=20.0, exact=True):
    """The id of the visible window of that title, once there is one."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                "^%s$" % re.escape(title) if exact else re.escape(title)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return int(found[-1])
        time.sleep(0.002)
    raise RuntimeError("no window %r within %g s" % (title, timeout))


class MapWatch:
    """The moment the X server maps each window, from its notices on the root window."""

    def __init__(self):
        self.process = subprocess.Popen(["xev", "-root", "-event", "substructure"], stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.mapped = {}
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        mapping = False
        for line in self.process.stdout:
            if line.startswith("MapNotify"):
                mapping = True
            elif mapping:
                found = re.search(r"window (0x[0-9a-f]+)", line)
                if found:
                    with self.lock:
                        self.mapped.setdefault(int(found.group(1), 16), []).append(time.monotonic())
                mapping = False

    def shown(self, title, since, exact=True):
        """When the window of that title was first mapped after since (the X server hands a new
        client the ids of one that has gone)."""
        window = find_window(title, exact=exact)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            with self.lock:
                moments = [t for t in self.mapped.get(window, []) if t >= since]
            if moments:
                return moments[0], window
            time.sleep(0.001)
        raise RuntimeError("no map of window %r seen" % title)

    def close(self):
        self.process.kill()
        self.process.wait()


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


class Linux:
    """The programs of a Linux build."""

    def __init__(self, build):
        self.bare = os.path.join(build, "bench", "bare_dialog")
        self.program = os.path.join(build, "app", "taxiprog")
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        self.env.pop("QT_ACCESSIBILITY", None)

    def command(self, executable):
        return [executable]

    def port_entry(self, pty_path):
        return pty_path.encode()

    def close(self):
        pass


class Wine:
    """The Windows programs under Wine. The process wine64 starts is the program's own, so its
    resident memory is the program's with what Wine maps into it."""

    def __init__(self, folder, pty_path, scratch):
        self.bare = os.path.join(folder, "bare_dialog.exe")
        self.program = os.path.join(folder, "taxiprog.exe")
        prefix = os.path.join(scratch, "wine-prefix")
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("QT_QPA_PLATFORM", None)
        subprocess.run([str(SCRIPTS / "wine-prefix"), prefix, pty_path], check=True, env=self.env)
        # One server for every start, as on a Windows that is up and running.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)

    def command(self, executable):
        return [WINE64, executable]

    def port_entry(self, pty_path):
        return b"COM1"

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False)


def measure_bare(system, watch, *arguments):
    start = time.monotonic()
    process = subprocess.Popen(system.command(system.bare) + list(arguments), env=system.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown, _ = watch.shown("bare dialog", start)
        time.sleep(0.3)
        return shown - start, resident_mib(process.pid)
    finally:
        process.kill()
        process.wait()


def measure_program(system, folder, pty_path, watch):
    with open(os.path.join(folder, "dRk.cfG"), "wb") as f:
        f.write(b"[PORTS]\r\nCOM1=" + system.port_entry(pty_path) + b"\r\n")
    start = time.monotonic()
    process = subprocess.Popen(system.command(system.program), cwd=folder, env=system.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown, port = watch.shown("COM-порт", start)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(port)], capture_output=True)
        confirmed = time.monotonic()
        subprocess.run(["xdotool", "key", "Return"], capture_output=True)
        main_shown, _ = watch.shown('Таксометр "Ловента-7Н"', confirmed, exact=False)
        time.sleep(0.3)
        return shown - start, main_shown - confirmed, resident_mib(process.pid)
    finally:
        process.kill()
        process.wait()


def many_ttys_folder(count, scratch):
    """A tty class folder of count entries: links to the machine's own, and for the rest links to
    its virtual terminals under other names, as a machine with that many terminals has."""
    folder = os.path.join(scratch, "tty")
    os.makedirs(folder)
    own = sorted(os.listdir(TTY_CLASS))
    for name in own:
        os.symlink(os.path.realpath(os.path.join(TTY_CLASS, name)), os.path.join(folder, name))
    virtual = [name for name in own if re.fullmatch(r"tty\d+", name)] or own
    for k in range(max(0, count - len(own))):
        target = os.path.realpath(os.path.join(TTY_CLASS, virtual[k % len(virtual)]))
        os.symlink(target, os.path.join(folder, "ttyV%d" % k))
    return folder


def run_with_many_ttys(count):
    """Runs this benchmark again where /sys/class/tty holds count entries; None where that cannot be."""
    if not shutil.which("unshare"):
        return None
    scratch = tempfile.mkdtemp(prefix="taxiprog-ttys-")
    try:
        folder = many_ttys_folder(count, scratch)
        env = dict(os.environ, **{MOUNTED_MARK: "1"})
        mount = 'mount --bind "$1" %s && shift && exec "$@"' % TTY_CLASS
        for namespace in (["unshare", "-m"], ["unshare", "-Urm"]):
            if subprocess.run(namespace + ["sh", "-c", mount, "sh", folder, "true"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                return subprocess.call(namespace + ["sh", "-c", mount, "sh", folder, sys.executable, *sys.argv], env=env)
        return None
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", help="build folder holding app/taxiprog and bench/bare_dialog")
    parser.add_argument("--wine", metavar="FOLDER", help="folder holding taxiprog.exe and bare_dialog.exe")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--ttys", type=int, default=150, help="entries of /sys/class/tty the runs see; 0: the machine's own")
    args = parser.parse_args()
    if bool(args.build) == bool(args.wine):
        parser.error("name a build folder or --wine FOLDER")
    if args.ttys > len(os.listdir(TTY_CLASS)) and not os.environ.get(MOUNTED_MARK):
        status = run_with_many_ttys(args.ttys)
        if status is not None:
            return status
        print("no mount namespace to be had here: the runs see the machine's own %d ttys" % len(os.listdir(TTY_CLASS)))
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("no display and no xvfb-run to make one")
            return 2
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, *sys.argv])

    master, slave = os.openpty()
    pty_path = os.ttyname(slave)
    folder = tempfile.mkdtemp(prefix="taxiprog-startup-")
    bare, fixed, port, shown, bare_memory, memory = [], [], [], [], [], []
    system = None
    watch = MapWatch()
    try:
        system = Wine(os.path.abspath(args.wine), pty_path, folder) if args.wine else Linux(os.path.abspath(args.build))
        measure_bare(system, watch)  # the first start of any Qt program warms the caches; not counted
        for _ in range(args.rounds):
            fixed.append(measure_bare(system, watch)[0])
            seconds, mib = measure_bare(system, watch, "--laid-out")
            bare.append(seconds)
            bare_memory.append(mib)
            to_port, to_main, mib = measure_program(system, folder, pty_path, watch)
            port.append(to_port)
            shown.append(to_main)
            memory.append(mib)
    finally:
        watch.close()
        if system:
            system.close()
        os.close(master)
        os.close(slave)
        shutil.rmtree(folder, ignore_errors=True)

    bare_s, fixed_s, port_s, main_s = (statistics.median(v) for v in (bare, fixed, port, shown))
    bare_mib, mib = statistics.median(bare_memory), statistics.median(memory)
    checks = [
        ("start-up to the port dialog", port_s, "%.1f ms" % (port_s * 1000), port_s <= TIME_LIMIT * bare_s),
        ("OK to the main window", main_s, "%.1f ms" % (main_s * 1000), main_s <= TIME_LIMIT * bare_s),
    ]
    print("/sys/class/tty: %d entries" % len(os.listdir(TTY_CLASS)))
    print("bare Qt dialog on screen: %.1f ms, %.1f MiB resident (median of %d)" % (bare_s * 1000, bare_mib, args.rounds))
    print("  with a typed-in place and no font looked up before it shows: %.1f ms; the port dialog %.2f x that"
          % (fixed_s * 1000, port_s / fixed_s))
    ok = True
    for name, value, text, passed in checks:
        print("%-30s %s = %.2f x the bare dialog (limit %.1f)  %s" % (name + ":", text, value / bare_s, TIME_LIMIT,
                                                                      "ok" if passed else "TOO SLOW"))
        ok &= passed
    memory_ok = mib - bare_mib <= MEMORY_LIMIT_MIB
    print("%-30s %.1f MiB = %+.1f MiB over the bare dialog (limit %d)  %s" % (
        "memory with the main window:", mib, mib - bare_mib, MEMORY_LIMIT_MIB, "ok" if memory_ok else "TOO MUCH"))
    return 0 if ok and memory_ok else 1


if __name__ == "__main__":
    sys.exit(main())
