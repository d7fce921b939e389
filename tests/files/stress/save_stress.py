#!/usr/bin/env python3
"""Two savers save one settings file in a loop while a killer ends them with SIGKILL at
random moments and starts them again. Every look at the file, during the run and at its
end, must find one whole save with the file's other lines kept; after one more save, which
removes what killed saves left behind, no temporary may remain."""

import argparse
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

SAVES_PER_SAVER = 10_000_000
OTHER_LINES = ["; kept by every save", "[PORTS]", "COM1=/dev/ttyUSB0"]
TEMPORARY = re.compile(r"(^|\.)taxiprog-[0-9a-f]{16}\.tmp$")


def expected_values(value):
    """The 44 keys of the save made from value, by section."""
    common = {f"mask{n}": f"!v{value} line{n}" for n in range(1, 6)}
    common.update({"TIMERATE1": str(value), "TIMERATE2": str(value + 1), "PULS": str(value)})
    sections = {"COMMON": common}
    k = 0
    for tariff in range(1, 10):
        rates = {}
        for key in ("MOV", "STOP", "SET", "ABON"):
            rates[key] = str(value + k)
            k += 1
        sections[f"RATES{tariff}"] = rates
    return sections


def whole_save_problem(data):
    """None when data is one whole save with the other lines kept, else what is wrong."""
    if not data.endswith(b"\r\n"):
        return "does not end with a whole line"
    lines = data.decode("ascii").split("\r\n")[:-1]
    for line in OTHER_LINES:
        if lines.count(line) != 1:
            return f"line {line!r} is not there exactly once"
    sections, current = {}, None
    for line in lines:
        if line.startswith("["):
            current = line.strip("[]")
            if current in sections:
                return f"section {current} twice"
            sections[current] = {}
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            if key in sections[current]:
                return f"key {key} twice in {current}"
            sections[current][key] = value
    puls = sections.get("COMMON", {}).get("PULS")
    if puls is None or not puls.isdigit():
        return "no PULS"
    for name, keys in expected_values(int(puls)).items():
        for key, value in keys.items():
            got = sections.get(name, {}).get(key)
            if got != value:
                return f"{name}/{key} is {got!r}, the save of {puls} wrote {value!r}"
    return None


def look(path):
    with open(path, "rb") as f:
        return whole_save_problem(f.read())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--seconds", type=float, default=25)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="taxiprog-stress-") as folder:
        path = os.path.join(folder, "dRk.cfG")
        with open(path, "wb") as f:
            f.write(("\r\n".join(OTHER_LINES) + "\r\n").encode())
        # The run starts from a whole save, so that a kill before the savers' first is no fault.
        subprocess.run([args.saver, path, "3", "--once"], check=True)

        def start(saver):
            return subprocess.Popen([args.saver, path, str(saver)], stderr=subprocess.PIPE)

        savers = {1: start(1), 2: start(2)}
        kills = looks = left_behind = 0
        problems = []
        end = time.monotonic() + args.seconds
        while time.monotonic() < end and not problems:
            time.sleep(random.uniform(0.001, 0.03))
            saver = random.choice(list(savers))
            process = savers[saver]
            if process.poll() is not None:
                problems.append(f"saver {saver} ended by itself: {process.stderr.read().decode()}")
                break
            process.send_signal(signal.SIGKILL)
            process.wait()
            process.stderr.close()
            kills += 1
            left_behind += sum(1 for name in os.listdir(folder) if TEMPORARY.search(name))
            problem = look(path)
            looks += 1
            if problem:
                problems.append(f"after kill {kills}: {problem}")
            savers[saver] = start(saver)

        for process in savers.values():
            process.kill()
            process.wait()
            process.stderr.close()
        problem = look(path)
        if problem:
            problems.append(f"at the end: {problem}")

        # One more save runs the cleanup: whatever the killed saves left goes.
        finish = subprocess.run([args.saver, path, "4", "--once"], capture_output=True)
        if finish.returncode != 0:
            problems.append(f"the last save failed: {finish.stderr.decode()}")
        problem = look(path)
        if problem:
            problems.append(f"after the last save: {problem}")
        with open(path, "rb") as f:
            if b"PULS=%d\r\n" % (4 * SAVES_PER_SAVER + 1) not in f.read():
                problems.append("the last save is not the file")
        remaining = [name for name in os.listdir(folder) if name != "dRk.cfG"]
        if remaining:
            problems.append(f"left in the folder: {remaining}")

    print(f"{kills} kills, {looks} looks at the file, {left_behind} temporaries seen after kills")
    if kills < 100:
        problems.append(f"only {kills} kills: the run proves little")
    for problem in problems:
        print("FAULT:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
