#!/usr/bin/env python3
"""The desktop menu's start of taxiprog: the folder the program is started in.

  menu_start_test.py FROM_MENU_TEMPLATE

Runs the menu's launcher (packaging/linux/from-menu.in) with a stand-in for the program that
notes the folder it was started in, under a home folder made for each case: with and without a
documents folder, with one that is the home itself or is missing, on the first and on a later
start, and with a home that is unknown or where the folder cannot be made.
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

STAND_IN = """#!/bin/sh
pwd -P > "$(dirname "$0")/started-in"
"""


class Case:
    def __init__(self, name, user_dirs=None, make=(), files=(), home="{home}", config_home=None, expect=None,
                 fails=False, starts=1):
        self.name, self.user_dirs, self.make, self.files = name, user_dirs, make, files
        self.home, self.config_home, self.expect, self.fails, self.starts = home, config_home, expect, fails, starts


DOCUMENTS = 'XDG_DESKTOP_DIR="$HOME/Рабочий стол"\nXDG_DOCUMENTS_DIR="%s"\n'
CASES = [
    Case("no user-dirs.dirs: ~/taxiprog", expect="taxiprog"),
    Case("a documents folder: taxiprog inside it", user_dirs=DOCUMENTS % "$HOME/Документы", make=["Документы"],
         expect="Документы/taxiprog"),
    Case("the documents folder given by its full path", user_dirs=DOCUMENTS % "{home}/Docs", make=["Docs"],
         expect="Docs/taxiprog"),
    Case("user-dirs.dirs under XDG_CONFIG_HOME", user_dirs=DOCUMENTS % "$HOME/Документы", make=["Документы"],
         config_home="{home}/elsewhere", expect="Документы/taxiprog"),
    Case("documents disabled, as the home itself: ~/taxiprog", user_dirs=DOCUMENTS % "$HOME/", expect="taxiprog"),
    Case("a documents folder named but missing: ~/taxiprog", user_dirs=DOCUMENTS % "$HOME/Документы",
         expect="taxiprog"),
    Case("a later start: the same folder, the operator's files kept", files=["taxiprog/dRk.cfG"],
         expect="taxiprog", starts=2),
    Case("HOME unset: nothing started", home=None, fails=True),
    Case("HOME is the root: nothing started", home="/", fails=True),
    Case("HOME relative: nothing started", home="home", fails=True),
    Case("~/taxiprog is a file: nothing started", files=["taxiprog"], fails=True),
]


def run_case(template, case):
    scratch = tempfile.mkdtemp(prefix="taxiprog-menu-")
    try:
        home = os.path.join(scratch, "home")
        os.makedirs(home)
        for folder in case.make:
            os.makedirs(os.path.join(home, folder))
        for name in case.files:
            os.makedirs(os.path.dirname(os.path.join(home, name)), exist_ok=True)
            with open(os.path.join(home, name), "w") as f:
                f.write("[COMMON]\r\n")
        bin_dir = os.path.join(scratch, "bin")
        os.makedirs(bin_dir)
        program = os.path.join(bin_dir, "taxiprog")
        with open(program, "w") as f:
            f.write(STAND_IN)
        os.chmod(program, 0o755)
        launcher = os.path.join(bin_dir, "from-menu")
        with open(template) as f:
            text = f.read().replace("@TAXIPROG_MENU_PROGRAM@", program)
        with open(launcher, "w") as f:
            f.write(text)
        os.chmod(launcher, 0o755)

        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_CONFIG_HOME")}
        if case.home is not None:
            env["HOME"] = case.home.format(home=home)
        config = os.path.join(home, ".config")
        if case.config_home:
            config = case.config_home.format(home=home)
            env["XDG_CONFIG_HOME"] = config
        if case.user_dirs:
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
                f.write(case.user_dirs.format(home=home))
        before = sorted(os.listdir(home))

        problems, started = [], os.path.join(bin_dir, "started-in")
        for _ in range(case.starts):
            result = subprocess.run([launcher], cwd=scratch, env=env, capture_output=True, text=True)
            if case.fails:
                if result.returncode == 0 or os.path.exists(started):
                    problems.append("the program was started (status %d)" % result.returncode)
                if "taxiprog: " not in result.stderr:
                    problems.append("no message on standard error: %r" % result.stderr)
                if sorted(os.listdir(home)) != before:
                    problems.append("the home folder changed: %s" % sorted(os.listdir(home)))
                continue
            if result.returncode:
                problems.append("ended with %d: %s" % (result.returncode, result.stderr.strip()))
                continue
            with open(started) as f:
                folder = f.read().strip()
            want = os.path.realpath(os.path.join(home, case.expect))
            if folder != want:
                problems.append("started in %s, not %s" % (folder, want))
            if folder == os.path.realpath(home) or not folder.startswith(os.path.realpath(home) + os.sep):
                problems.append("started outside the home folder or in the home itself: %s" % folder)
        for name in case.files:
            if not case.fails and not os.path.isfile(os.path.join(home, name)):
                problems.append("the file %s is gone" % name)
        return problems
    finally:
        for root, dirs, _ in os.walk(scratch):
            for d in dirs:
                os.chmod(os.path.join(root, d), stat.S_IRWXU)
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    template = sys.argv[1]
    passed = failed = 0
    for case in CASES:
        problems = run_case(template, case)
        print("%s %s%s" % ("FAIL" if problems else "PASS", case.name, "".join("\n    " + p for p in problems)))
        passed, failed = passed + (not problems), failed + bool(problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
