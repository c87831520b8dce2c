#!/usr/bin/env python3
"""The manual pages say what the programs do: every option and command that
a program's --help lists is in its manual page, every option the page names
is one the program knows, and groff reads the page without a warning.

    check_man_pages.py MANDIR PROGRAM...
"""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*")


def page_text(path):
    """The page's words without troff markup: font changes, escaped hyphens,
    request names."""
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\(em", " ").replace("\\&", "")
    text = re.sub(r"^\.[A-Z]+ ?", "", text, flags=re.M)
    return text.replace('"', " ")


def entries_of(path):
    """The tags of the page's .TP entries, as text: "engine add-uci NAME ..."."""
    lines = open(path, encoding="utf-8").read().splitlines()
    tags = []
    for i, line in enumerate(lines[:-1]):
        if line.strip() == ".TP":
            tag = re.sub(r"\\f[BIRP]", "", lines[i + 1]).replace("\\-", "-")
            tag = re.sub(r"^\.[A-Z]+ ?", "", tag).replace('"', " ")
            tags.append(" ".join(tag.split()))
    return tags


def commands_of(help_text, program):
    """qmtool's command words: the lines "  qmtool WORD... ARGUMENTS"."""
    commands = []
    for line in help_text.splitlines():
        words = line.split()
        if len(words) < 2 or words[0] != program:
            continue
        phrase = []
        for w in words[1:]:
            if not re.fullmatch(r"[a-z][a-z-]*", w):
                break
            phrase.append(w)
        commands.append(" ".join(phrase))
    return commands


def main():
    mandir, programs = sys.argv[1], sys.argv[2:]
    failures = []
    for program in programs:
        name = os.path.basename(program)
        page = os.path.join(mandir, name + ".1")
        if not os.path.exists(page):
            failures.append(f"{name}: no manual page {page}")
            continue
        lint = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", page], capture_output=True, text=True)
        if lint.returncode != 0 or lint.stderr.strip():
            failures.append(f"{name}.1: groff: {lint.stderr.strip()}")
        run = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60)
        if run.returncode != 0:
            failures.append(f"{name} --help ended with status {run.returncode}")
            continue
        text = page_text(page)
        help_options = set(OPTION.findall(run.stdout))
        for option in sorted(help_options):
            if option not in OPTION.findall(text):
                failures.append(f"{name}.1 does not describe {option}")
        for option in sorted(set(OPTION.findall(text)) - help_options - {"--help"}):
            failures.append(f"{name}.1 names {option}, which {name} --help does not list")
        tags = entries_of(page)
        for command in commands_of(run.stdout, name):
            if not any(tag == command or tag.startswith(command + " ") for tag in tags):
                failures.append(f"{name}.1 has no entry for the command '{command}'")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
