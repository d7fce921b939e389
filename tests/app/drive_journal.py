#!/usr/bin/env python3
"""Several programs writing one workshop journal at once, and programs killed while they write it.

Four taxiprog-cli processes, each against a simulator of its own, run a day's commands (read, a
write with its read before and its read-back, verify, the link test, the clock) while the window
program, driven from outside on a virtual display against a fifth simulator, reads again and
again: afterwards the journal holds every record of every process, each one finished, and its
check passes. Then a taxiprog-cli write and a write of the window program are killed with
SIGKILL while their records are open, and reads of taxiprog-cli are killed at moments spread
over their run: the file stays valid (PRAGMA integrity_check), the check passes, and the records
left open read as unfinished.

Run it inside a display: xvfb-run -a tests/app/drive_journal.py BUILD_DIR
Needs xdotool.
"""

import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from x_display import find_window, focus, keys  # noqa: E402

CLI_DAY = [["read", "-q", "-o", "park.dRk"], ["write", "-q", "park.dRk"], ["verify", "-q", "park.dRk"],
           ["test", "-q", "--cycles", "1"], ["clock", "-q"], ["read", "-q"]]
CLI_RECORDS = 7  # the write's read before it is a record of its own
CLI_PROCESSES = 4
WINDOW_READS = 6


class Problem(Exception):
    pass


def wait_for(condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class Bench:
    """The simulators, each on a pty linked into its own folder, and the journal they all share."""

    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.work = tempfile.mkdtemp(prefix="taxiprog-journal-drive-")
        self.journal = os.path.join(self.work, "journal.sqlite")
        self.env = dict(os.environ, TAXIPROG_JOURNAL=self.journal, TAXIPROG_PASSWORD="")
        self.sims = []

    def folder(self, name):
        """A folder with a simulator of its own as COM1."""
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        link = os.path.join(folder, "meter")
        sim = subprocess.Popen([os.path.join(self.build, "sim", "taxiprog-sim"), "--link", link],
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.sims.append(sim)
        if not wait_for(lambda: os.path.lexists(link), 10):
            raise Problem("the simulator of %s made no link" % name)
        with open(os.path.join(folder, "dRk.cfG"), "wb") as f:
            f.write(b"[PORTS]\r\nCOM1=" + link.encode() + b"\r\n")
        return folder

    def cli(self, folder, *args):
        return subprocess.Popen([os.path.join(self.build, "cli", "taxiprog-cli"), *args], cwd=folder, env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def window_program(self, folder):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", XDG_DATA_HOME=os.path.join(folder, "data"))
        program = subprocess.Popen([os.path.join(self.build, "app", "taxiprog")], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = find_window("COM-порт", timeout=30)
        if not port:
            program.kill()
            raise Problem("the window program's port dialog never showed")
        focus(port)
        keys("Return")
        main = find_window("Ловента-7Н", timeout=30, exact=False)
        if not main:
            program.kill()
            raise Problem("the window program's main window never showed")
        focus(main)
        return program, main

    def records(self, where="1"):
        """(program, command, finished) of the records, in their order; read as any other tool would."""
        with sqlite3.connect("file:%s?mode=ro" % self.journal, uri=True, timeout=10) as database:
            return database.execute("SELECT program, command, close_link IS NOT NULL FROM records WHERE %s "
                                    "ORDER BY number" % where).fetchall()

    def count(self, where):
        return len(self.records(where)) if os.path.exists(self.journal) else 0

    def checked(self):
        """The file's own integrity and taxiprog-cli's check of the chain."""
        problems = []
        with sqlite3.connect("file:%s?mode=ro" % self.journal, uri=True) as database:
            integrity = database.execute("PRAGMA integrity_check").fetchall()
        if integrity != [("ok",)]:
            problems.append("PRAGMA integrity_check: %s" % integrity)
        check = subprocess.run([os.path.join(self.build, "cli", "taxiprog-cli"), "journal", "check"], env=self.env,
                               capture_output=True, text=True)
        if check.returncode != 0:
            problems.append("journal check ended with %d: %s" % (check.returncode, check.stdout + check.stderr))
        return problems, check.stdout

    def close(self):
        for sim in self.sims:
            sim.stdin.close()
            sim.wait(timeout=10)
        shutil.rmtree(self.work, ignore_errors=True)


def press(main, *names):
    focus(main)
    keys(*names)


def read_in_window(bench, main, done_before):
    """One read of the window program: the access prompt answered, then its record finished."""
    prompt = find_window("Введите пароль доступа", timeout=10)
    if not prompt:
        raise Problem("no access prompt for read %d" % (done_before + 1))
    focus(prompt)
    keys("Return")
    if not wait_for(lambda: bench.count("program = 'taxiprog' AND close_link IS NOT NULL") > done_before, 30):
        raise Problem("the window program's read %d left no finished record" % (done_before + 1))


def at_once(bench):
    """Four taxiprog-cli processes and the window program on one journal."""
    problems = []
    folders = [bench.folder("cli-%d" % n) for n in range(CLI_PROCESSES)]
    window_folder = bench.folder("window")
    program, main = bench.window_program(window_folder)
    failures = []

    def day(folder):
        for args in CLI_DAY:
            cli = bench.cli(folder, *args)
            _, err = cli.communicate(timeout=120)
            said = err.decode("utf-8", "replace")
            # A warning of a journal that took no record is a record lost.
            if cli.returncode != 0 or "Журнал работ" in said:
                failures.append("taxiprog-cli %s in %s ended with %d: %s" % (" ".join(args), folder, cli.returncode,
                                                                             said))

    workers = [threading.Thread(target=day, args=(folder,)) for folder in folders]
    for worker in workers:
        worker.start()
    try:
        # The read button is the fifth control before the list; after its first read it keeps the
        # focus, and space presses it again.
        press(main, *(["shift+Tab"] * 5), "space")
        for n in range(WINDOW_READS):
            if n:
                press(main, "space")
            read_in_window(bench, main, n)
    finally:
        for worker in workers:
            worker.join(timeout=180)
        program.terminate()
        program.wait(timeout=10)
    problems += failures
    records = bench.records()
    by_program = {}
    for name, _, finished in records:
        by_program[name] = by_program.get(name, 0) + 1
        if not finished:
            problems.append("a record of %s left unfinished" % name)
    wanted = {"taxiprog-cli": CLI_PROCESSES * CLI_RECORDS, "taxiprog": WINDOW_READS}
    if by_program != wanted:
        problems.append("records by program: %s, not %s" % (by_program, wanted))
    found, _ = bench.checked()
    return problems + found, len(records)


def killed(bench):
    """Writers killed with their records open, and reads killed at any moment."""
    problems = []
    before = bench.count("1")
    cli_folder = bench.folder("killed-cli")
    window_folder = bench.folder("killed-window")
    subprocess.run([os.path.join(bench.build, "cli", "taxiprog-cli"), "read", "-q", "-o", "park.dRk"],
                   cwd=cli_folder, env=bench.env, check=True, capture_output=True)
    write = bench.cli(cli_folder, "write", "-q", "--no-backup", "park.dRk")
    if not wait_for(lambda: bench.count("program = 'taxiprog-cli' AND command = 'write' AND close_link IS NULL"), 20):
        problems.append("taxiprog-cli's write opened no record")
    write.send_signal(signal.SIGKILL)
    write.wait(timeout=10)

    program, main = bench.window_program(window_folder)
    press(main, *(["shift+Tab"] * 4), "space")  # "В таксометр"
    prompt = find_window("Введите пароль доступа", timeout=10)
    if not prompt:
        problems.append("no access prompt for the window program's write")
    else:
        focus(prompt)
        keys("Return")
        if not wait_for(lambda: bench.count("program = 'taxiprog' AND command = 'write' AND close_link IS NULL"), 20):
            problems.append("the window program's write opened no record")
    program.send_signal(signal.SIGKILL)
    program.wait(timeout=10)

    # Reads killed at moments spread over their run: before the journal opens, while a record is
    # written, during the exchange, at its close.
    moments = random.Random(30).sample([i / 100 for i in range(0, 150)], 8)
    for moment in moments:
        read = bench.cli(cli_folder, "read", "-q")
        time.sleep(moment)
        read.send_signal(signal.SIGKILL)
        read.wait(timeout=10)

    found, text = bench.checked()
    problems += found
    unfinished = bench.count("close_link IS NULL")
    if unfinished < 2:
        problems.append("%d records read as unfinished, not at least the two writes'" % unfinished)
    if bench.count("1") < before + 3:
        problems.append("the killed writers' records are not there")
    if "не завершено" not in text:
        problems.append("the check does not count the unfinished records: %s" % text)
    return problems, bench.count("1") - before


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.environ.get("DISPLAY"):
        print("no display: run it under xvfb-run -a")
        return 2
    bench = Bench(sys.argv[1])
    failed = 0
    try:
        for name, flow in (("four taxiprog-cli and the window program at once", at_once),
                           ("writers and reads killed with SIGKILL", killed)):
            started = time.monotonic()
            try:
                problems, records = flow(bench)
            except Problem as problem:
                problems, records = [str(problem)], 0
            print("%s %s (%d records, %.0f s)%s" % ("FAIL" if problems else "PASS", name, records,
                                                   time.monotonic() - started, "".join("\n    " + p for p in problems)),
                  flush=True)
            failed += bool(problems)
    finally:
        bench.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
