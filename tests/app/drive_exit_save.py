#!/usr/bin/env python3
"""The exit save of the real taxiprog against what a hostile or broken machine puts in its way,
under a virtual display. After an edit, something is planted at a name the program writes (a
folder, a pipe, a NUL byte, another user's link, a full disk, a read-only mount), or the
working file's backup is blocked at start-up, and the program is signalled (SIGTERM, SIGHUP,
SIGINT in turn). It must end by itself within 2 s with a non-zero status, show no box, say on
standard error in one line which file, why and where the rescue copy is, leave the edit in that
copy, and change no file outside its folder. Something at the save lock's name holds nothing up,
nor does another saver that holds the lock and never lets go: the save goes through in time. Closed by the close box instead, the program shows the box and still
makes the copy.

Run it inside a display:  xvfb-run -a tests/app/drive_exit_save.py BUILD_DIR [--shots DIR]
BUILD_DIR holds app/taxiprog and sim/taxiprog-sim. Needs xdotool; the cases that play another
user or mount a file system need root and are skipped otherwise.
"""

import argparse
import fcntl
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from drive_main_window import MODEL, Run, press_close_box  # noqa: E402
from drive_program_end import EDITED, edit_pulses, start  # noqa: E402
from x_display import find_window, focus, keys, xdo  # noqa: E402

NOBODY = 65534
SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT]
LIMIT_S = 2.0
VICTIM_BYTES = b"the victim's own bytes\n"
LINE = re.compile(r"^taxiprog: Запись данных в файл не произведена: «(?P<file>[^»]+)»: (?P<reason>.+); "
                  r"данные сохранены в «(?P<copy>[^»]+)»$")
IS_ROOT = os.geteuid() == 0


def in_work_folder(run_folder):
    """The program starts in work/, so that the run's folder holds files outside the program's."""
    work = os.path.join(run_folder, "work")
    os.mkdir(work)
    return work


def on_small_disk(run_folder):
    work = in_work_folder(run_folder)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", work], check=True)
    return work


def unmount(run):
    subprocess.run(["umount", "-l", os.path.join(run.folder, "work")], check=False)


def replace_working_file(run, make):
    os.remove(run.working_file)
    make(run.working_file)


def victim(run):
    return os.path.join(run.folder, "victim")


def plant_foreign_link(run, at):
    """Another user's link at the name, in a folder that user owns and anyone may write to."""
    with open(victim(run), "wb") as f:
        f.write(VICTIM_BYTES)
    if os.path.lexists(at):
        os.remove(at)
    os.symlink(victim(run), at)
    os.lchown(at, NOBODY, NOBODY)
    os.chown(run.start_folder, NOBODY, NOBODY)
    os.chmod(run.start_folder, 0o1777)


def fill_disk(run):
    filler = os.open(os.path.join(run.start_folder, "filler"), os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(filler, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass  # full
    finally:
        os.close(filler)


def lock_name():
    return ".taxiprog-save-%d.lock" % os.geteuid()


# What stands in the exit save's way after the edit: (needs root, place, plant, reason).
BLOCKED = {
    "a folder at dRk.cfG": (False, in_work_folder, lambda run: replace_working_file(run, os.mkdir),
                            "на месте файла стоит папка"),
    "a pipe at dRk.cfG": (False, in_work_folder, lambda run: replace_working_file(run, os.mkfifo),
                          "на месте файла стоит не обычный файл (канал, устройство)"),
    "a NUL byte in dRk.cfG": (False, in_work_folder, lambda run: open(run.working_file, "ab").write(b"\0\r\n"),
                              "в старом файле есть байт NUL, и его строки пропали бы"),
    "another user's link at dRk.cfG": (True, in_work_folder, lambda run: plant_foreign_link(run, run.working_file),
                                       "ссылка другого пользователя"),
    "a full disk": (True, on_small_disk, fill_disk, "нет места на диске"),
    "a read-only mount": (True, on_small_disk,
                          lambda run: subprocess.run(["mount", "-o", "remount,ro", run.start_folder], check=True),
                          "диск доступен только для чтения"),
}

# What is planted at the backup's name before the start, while the working file fails to load:
# no backup can be made, so the working file is kept and the edit goes to the rescue copy. (A
# pipe there is no obstacle: the backup, a new file, is renamed over it.)
BACKUP_BLOCKED = {
    "a folder at dRk.cfG.bak": (False, os.mkdir),
    "another user's link at dRk.cfG.bak": (True, None),
}

# What is planted at the save lock's name: the save goes through all the same.
AT_THE_LOCK = {
    "a folder at the lock": (False, os.mkdir),
    "a pipe at the lock": (False, os.mkfifo),
    "another user's link at the lock": (True, None),
}


def signal_and_wait(run, number):
    """Sends the signal; the program's ending (status, standard error) and the seconds it took,
    and whether an error box showed meanwhile."""
    boxed = False
    sent = time.monotonic()
    run.program.send_signal(number)
    while run.program.poll() is None and time.monotonic() - sent < LIMIT_S + 3:
        boxed = boxed or bool(xdo("search", "--onlyvisible", "--name", "^Ошибка$"))
        time.sleep(0.02)
    took = time.monotonic() - sent
    ending = run.ending(timeout=1)
    print("    ended %.2f s after %s" % (took, signal.Signals(number).name), flush=True)
    return ending, took, boxed


def check_rescued(run, ending, reason, how):
    """The one line on standard error, and the rescue copy it names holding the edit."""
    status, errors = ending
    run.check(status != 0, "exit status 0 after %s" % how)
    lines = [line for line in errors.splitlines() if line.startswith("taxiprog:")]
    if not run.check(len(lines) == 1, "standard error after %s: %r" % (how, errors[-800:])):
        return
    found = LINE.match(lines[0])
    if not run.check(found, "the line after %s names no file, reason and copy: %r" % (how, lines[0])):
        return
    run.check(found["file"] == os.path.join(run.start_folder, "dRk.cfG"), "the line names %r" % found["file"])
    run.check(found["reason"].startswith(reason), "the reason %r, expected %r" % (found["reason"], reason))
    copy = found["copy"]
    run.check(os.path.dirname(copy) == os.path.join(run.data, "taxiprog"), "the copy is at %r" % copy)
    if run.check(os.path.isfile(copy), "no rescue copy at %r" % copy):
        with open(copy, "rb") as f:
            run.check(EDITED in f.read(), "the rescue copy lacks the edit")


def check_victim(run):
    if os.path.exists(victim(run)):
        with open(victim(run), "rb") as f:
            run.check(f.read() == VICTIM_BYTES, "the file outside the folder changed")


def blocked_after_edit(name, number):
    _, place, plant, reason = BLOCKED[name]

    def flow(run):
        main = start(run)
        if not main or not edit_pulses(run, main):
            return
        plant(run)
        ending, took, boxed = signal_and_wait(run, number)
        how = "%s with %s" % (signal.Signals(number).name, name)
        if not run.check(ending and took <= LIMIT_S, "the program took %.1f s to end after %s" % (took, how)):
            return
        run.check(not boxed, "a box showed after %s" % how)
        check_rescued(run, ending, reason, how)
        check_victim(run)
    return place, flow


def answer_the_load_failure(run):
    box = find_window("Ошибка", timeout=30)
    if run.check(box, "the working file's load failure showed no box"):
        run.shot("load-failure")
        focus(box)
        keys("Return")


def backup_blocked(name, number):
    needs_root, make = BACKUP_BLOCKED[name]

    def place(run_folder):
        work = in_work_folder(run_folder)
        backup = os.path.join(work, "dRk.cfG.bak")
        if make:
            make(backup)
        return work

    def flow(run):
        if not make:
            plant_foreign_link(run, os.path.join(run.start_folder, "dRk.cfG.bak"))
        with open(run.working_file, "r+b") as f:
            text = f.read().replace(b"mask1=!", b"mask1=")  # no marker: the load fails
            f.seek(0)
            f.write(text)
            f.truncate()
        before = run.working_bytes()
        port = find_window("COM-порт", timeout=30)
        if not run.check(port, "the port dialog never showed"):
            return
        focus(port)
        keys("Return")
        answer_the_load_failure(run)
        main = find_window(MODEL, exact=False)
        if not run.check(main, "the main window never showed") or not edit_pulses(run, main):
            return
        ending, took, boxed = signal_and_wait(run, number)
        how = "%s with %s" % (signal.Signals(number).name, name)
        if not run.check(ending and took <= LIMIT_S, "the program took %.1f s to end after %s" % (took, how)):
            return
        run.check(not boxed, "a box showed after %s" % how)
        check_rescued(run, ending, "файл не загрузился при запуске", how)
        run.check(run.working_bytes() == before, "the working file that failed to load changed")
        check_victim(run)
    return place, flow


def at_the_lock(name, number):
    needs_root, make = AT_THE_LOCK[name]

    def place(run_folder):
        work = in_work_folder(run_folder)
        if make:
            make(os.path.join(work, lock_name()))
        return work

    def flow(run):
        if not make:
            plant_foreign_link(run, os.path.join(run.start_folder, lock_name()))
        main = start(run)
        if not main or not edit_pulses(run, main):
            return
        ending, took, _ = signal_and_wait(run, number)
        how = "%s with %s" % (signal.Signals(number).name, name)
        if not run.check(ending and took <= LIMIT_S, "the program took %.1f s to end after %s" % (took, how)):
            return
        run.check(ending[0] == 0, "exit status %d after %s: %s" % (ending[0], how, ending[1][-500:]))
        run.check(EDITED in run.working_bytes(), "the working file lacks the edit after %s" % how)
        check_victim(run)
    return place, flow


def lock_held_by_another_saver(number):
    """Another saver of the same user holds the folder's save lock and never lets go: the exit
    save waits for it a moment only, then goes ahead alone, and the program still ends in time."""
    def flow(run):
        main = start(run)
        if not main or not edit_pulses(run, main):
            return
        holder = os.open(os.path.join(run.start_folder, lock_name()), os.O_RDONLY | os.O_CREAT, 0o600)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX)
            ending, took, _ = signal_and_wait(run, number)
        finally:
            os.close(holder)
        how = "%s with the lock held" % signal.Signals(number).name
        if not run.check(ending and took <= LIMIT_S, "the program took %.1f s to end after %s" % (took, how)):
            return
        run.check(ending[0] == 0, "exit status %d after %s: %s" % (ending[0], how, ending[1][-500:]))
        run.check(EDITED in run.working_bytes(), "the working file lacks the edit after %s" % how)
    return in_work_folder, flow


def close_box_with_a_folder_at_the_working_file():
    """The operator closes the window: the box names file, reason and copy; the copy is made."""
    def flow(run):
        main = start(run)
        if not main or not edit_pulses(run, main):
            return
        replace_working_file(run, os.mkdir)
        press_close_box(main)
        box = find_window("Ошибка", timeout=10)
        if not run.check(box, "the failed exit save showed no box"):
            return
        run.shot("exit-save-failed")
        focus(box)
        keys("Return")
        ending = run.ending(timeout=10)
        if run.check(ending, "the program did not end after the box"):
            check_rescued(run, ending, "на месте файла стоит папка", "the close box")
    return in_work_folder, flow


def flows():
    all_flows, needs_root = {}, {}
    for i, name in enumerate(BLOCKED):
        all_flows["blocked: " + name] = blocked_after_edit(name, SIGNALS[i % 3])
        needs_root["blocked: " + name] = BLOCKED[name][0]
    for i, name in enumerate(BACKUP_BLOCKED):
        all_flows["backup blocked: " + name] = backup_blocked(name, SIGNALS[(i + 1) % 3])
        needs_root["backup blocked: " + name] = BACKUP_BLOCKED[name][0]
    for i, name in enumerate(AT_THE_LOCK):
        all_flows["at the lock: " + name] = at_the_lock(name, SIGNALS[(i + 2) % 3])
        needs_root["at the lock: " + name] = AT_THE_LOCK[name][0]
    all_flows["at the lock: another saver holding it"] = lock_held_by_another_saver(signal.SIGTERM)
    needs_root["at the lock: another saver holding it"] = False
    all_flows["close box"] = close_box_with_a_folder_at_the_working_file()
    needs_root["close box"] = False
    return all_flows, needs_root


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="build folder holding app/taxiprog and sim/taxiprog-sim")
    parser.add_argument("flows", nargs="*", help="flows to run (default: all)")
    parser.add_argument("--shots", help="folder for screenshots")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no display: run it as  xvfb-run -a %s BUILD_DIR" % sys.argv[0])
        return 2
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    all_flows, needs_root = flows()
    passed = failed = 0
    for name in args.flows or all_flows:
        if needs_root[name] and not IS_ROOT:
            print("SKIP %s (needs root)" % name)
            continue
        place, flow = all_flows[name]
        run = Run(os.path.abspath(args.build), args.shots, place=place)
        try:
            flow(run)
        finally:
            if run.program.poll() is None:
                run.program.kill()
            if place is on_small_disk:
                unmount(run)
            if os.path.isdir(run.start_folder):
                os.chmod(run.start_folder, 0o755)
            run.finish()
        print("%s %s%s" % ("FAIL" if run.problems else "PASS", name, "".join("\n    " + p for p in run.problems)),
              flush=True)
        passed, failed = passed + (not run.problems), failed + bool(run.problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
