#!/usr/bin/env python3
"""Keeps the man pages and the bash completion in step with the programs' own --help.

  manuals_test.py --cli TAXIPROG_CLI --sim TAXIPROG_SIM --pages DOCS_MAN --completion FILE CHECK...

CHECK is one or more of:
  pages       every option a tool's --help pages name is under ПАРАМЕТРЫ in its man page, and
              every option there is in one of those pages; the same for taxiprog-cli's commands
              (КОМАНДЫ) and taxiprog-sim's fault switches (НЕИСПРАВНОСТИ); taxiprog(1) names no
              option, since the program takes none;
  lint        mandoc -T lint finds nothing to warn about in any page;
  completion  the completion offers each command's options as its --help lists them, every
              option before a command, the commands, the port numbers (and "all" when the help
              names --port all) and the password kinds.
A failure says what is missing where, and which --help or page names it.
"""

import argparse
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*)")
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False).stdout


def options_in(text):
    """The options a text names; short options bundled in an example (-qo for -q -o) count as
    the options they are made of."""
    found = set(OPTION.findall(text))
    return {o for o in found if o.startswith("--") or len(o) == 2 or not all("-" + c in found for c in o[1:])}


# --- the programs' --help -------------------------------------------------------------------

def section_of_help(text, heading):
    """The lines under a heading of a --help page, up to the first empty line."""
    lines = text.splitlines()
    if heading not in lines:
        return []
    body = []
    for line in lines[lines.index(heading) + 1:]:
        if not line.strip():
            break
        body.append(line)
    return body


class CliHelp:
    """taxiprog-cli's pages: the tool's own, then one for each command it lists."""

    def __init__(self, program):
        self.tool = run(program, "--help")
        self.commands = [m.group(1) for line in section_of_help(self.tool, "Команды:")
                         if (m := re.match(r"  ([a-z][a-z-]*)\b", line))]
        self.pages = {"taxiprog-cli --help": self.tool}
        for command in self.commands:
            if command != "help":
                self.pages["taxiprog-cli %s --help" % command] = run(program, command, "--help")

    def command_options(self, command):
        return options_in(self.pages["taxiprog-cli %s --help" % command])

    def all_options(self):
        return set().union(*(options_in(text) for text in self.pages.values()))

    def naming(self, option):
        return [name for name, text in self.pages.items() if option in options_in(text)]


def sim_faults(help_text):
    """The fault switches the simulator's --help lists under --fault."""
    lines = help_text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.lstrip().startswith("--fault"))
    faults = []
    for line in lines[start + 1:]:
        match = re.match(r"  ([a-z0-9][a-z0-9-]*)(=\S+)?\s", line)
        if not match:
            break
        faults.append(match.group(1))
    return faults


# --- the man pages ----------------------------------------------------------------------------

def rendered(page):
    """The page as a terminal shows it, without overstrike, hyphens as typed."""
    text = run("mandoc", "-T", "utf8", "-O", "width=200", page)
    text = re.sub(r".\x08", "", text)
    return text.replace("\u2010", "-").replace("\u2212", "-")


def page_section(text, heading):
    lines, body, inside = text.splitlines(), [], False
    for line in lines:
        if line and not line[0].isspace():
            inside = line.strip() == heading
            continue
        if inside:
            body.append(line)
    return body


def tags(section_lines):
    """The name of each item of a list section: the first word of the lines least indented,
    when it is a word of the programs' (Latin letters, digits, hyphens) rather than of a
    sentence about the list."""
    indented = [line for line in section_lines if line.strip()]
    if not indented:
        return []
    least = min(len(line) - len(line.lstrip()) for line in indented)
    words = [re.split(r"[\s=\[]", line.strip())[0] for line in indented if len(line) - len(line.lstrip()) == least]
    return [word for word in words if re.fullmatch(r"[a-z][a-z0-9-]*", word)]


def compare(problems, what, page_name, in_page, help_name, in_help, naming=None):
    for item in sorted(in_help - in_page):
        where = ["`%s`" % n for n in naming(item)] if naming else [help_name]
        problems.append("%s lacks %s %s, which %s %s" % (
            page_name, what, item, " and ".join(where), "names" if len(where) == 1 else "name"))
    for item in sorted(in_page - in_help):
        problems.append("%s names %s %s, which no %s names" % (page_name, what, item, help_name))


def check_pages(args, cli):
    problems = []
    cli_page = os.path.join(args.pages, "taxiprog-cli.1")
    text = rendered(cli_page)
    compare(problems, "the option", "taxiprog-cli.1 (ПАРАМЕТРЫ)", options_in("\n".join(page_section(text, "ПАРАМЕТРЫ"))),
            "taxiprog-cli --help page", cli.all_options(), cli.naming)
    compare(problems, "the command", "taxiprog-cli.1 (КОМАНДЫ)", set(tags(page_section(text, "КОМАНДЫ"))),
            "`taxiprog-cli --help` (Команды:)", set(cli.commands))

    sim_help = run(args.sim, "--help")
    text = rendered(os.path.join(args.pages, "taxiprog-sim.1"))
    compare(problems, "the option", "taxiprog-sim.1 (ПАРАМЕТРЫ)", options_in("\n".join(page_section(text, "ПАРАМЕТРЫ"))),
            "`taxiprog-sim --help`", options_in(sim_help))
    compare(problems, "the fault switch", "taxiprog-sim.1 (НЕИСПРАВНОСТИ)",
            set(tags(page_section(text, "НЕИСПРАВНОСТИ"))), "`taxiprog-sim --help` (--fault)", set(sim_faults(sim_help)))

    text = rendered(os.path.join(args.pages, "taxiprog.1"))
    for heading in ("ОБЗОР", "ПАРАМЕТРЫ"):
        for option in sorted(options_in("\n".join(page_section(text, heading)))):
            problems.append("taxiprog.1 (%s) names the option %s, but taxiprog takes no options" % (heading, option))
    return problems


def check_lint(args):
    problems = []
    for name in sorted(os.listdir(args.pages)):
        if name.endswith(".1"):
            lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", os.path.join(args.pages, name)],
                                  capture_output=True, text=True)
            if lint.returncode or lint.stdout or lint.stderr:
                problems.append("mandoc -T lint on %s:\n      %s" % (
                    name, (lint.stdout + lint.stderr).strip().replace("\n", "\n      ")))
    return problems


# --- the completion ---------------------------------------------------------------------------

COMPLETE = r'''
source "$1"; source "$2"; shift 2
for line in "$@"; do
    COMP_LINE=$line COMP_POINT=${#line}
    # Words as bash splits them for completion: at blanks, and "=" as a word of its own.
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " || $line == *= ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _taxiprog_cli taxiprog-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    echo "${COMPREPLY[*]}"
done
'''


def completions(completion_file, lines):
    result = subprocess.run(["bash", "-c", COMPLETE, "complete", BASH_COMPLETION, completion_file, *lines],
                            capture_output=True, text=True)
    answers = result.stdout.splitlines()
    if result.returncode or len(answers) != len(lines):
        raise RuntimeError("bash ended with %d: %s" % (result.returncode, result.stderr.strip()))
    return dict(zip(lines, (set(a.split()) for a in answers)))


def check_completion(args, cli):
    if not os.path.exists(BASH_COMPLETION):
        return ["%s is not there: install bash-completion (scripts/install-deps)" % BASH_COMPLETION]
    commands = [c for c in cli.commands if c != "help"]
    kinds = set(re.search(r"password (\S+)\|(\S+)\|(\S+)", cli.tool).groups())
    # The port numbers, and the word for every port when the help names it.
    ports = {"1", "2", "3", "4"} | ({"all"} if "--port all" in cli.tool else set())
    expected = {"taxiprog-cli ": set(cli.commands), "taxiprog-cli -": cli.all_options(),
                "taxiprog-cli --port ": ports, "taxiprog-cli --port=": ports,
                "taxiprog-cli --json password ": kinds, "taxiprog-cli help ": set(commands)}
    for command in commands:
        expected["taxiprog-cli %s -" % command] = cli.command_options(command)
    problems = []
    for line, offered in completions(args.completion, list(expected)).items():
        wanted = expected[line]
        for word in sorted(wanted - offered):
            problems.append("completing %r lacks %s" % (line, word))
        for word in sorted(offered - wanted):
            problems.append("completing %r offers %s, which its --help does not name" % (line, word))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--pages", required=True, help="the folder of the man pages")
    parser.add_argument("--completion", required=True)
    parser.add_argument("checks", nargs="+", choices=["pages", "lint", "completion"])
    args = parser.parse_args()
    cli = CliHelp(args.cli)
    checks = {"pages": lambda: check_pages(args, cli), "lint": lambda: check_lint(args),
              "completion": lambda: check_completion(args, cli)}
    passed = failed = 0
    for name in args.checks:
        problems = checks[name]()
        print("%s %s%s" % ("FAIL" if problems else "PASS", name, "".join("\n    " + p for p in problems)))
        passed, failed = passed + (not problems), failed + bool(problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
