#!/usr/bin/env python3
"""./kz run as a user types it: its own mistakes, a Windows path, a script that is no
script, and a run that outlives its --timeout. It runs the real ./kz, which builds the
cross tree it runs from, so it runs only when that tree is the one under test."""

import argparse
import os
import subprocess
import sys
import time

SKIP = 77


def windows_path(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


class Run:
    def __init__(self, returncode, stdout, stderr):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


def run_kz(kz, arguments, scratch):
    """./kz run with its output in files: Wine's helper processes outlive the run and would
    hold a pipe open."""
    paths = [os.path.join(scratch, name) for name in ("out.txt", "err.txt")]
    with open(paths[0], "w") as out, open(paths[1], "w") as err:
        status = subprocess.call([kz, "run"] + arguments, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                 timeout=300)
    texts = []
    for path in paths:
        with open(path, errors="replace") as text:
            texts.append(text.read())
    return Run(status, texts[0], texts[1])


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--kz", required=True)
    options.add_argument("--build", required=True)
    options.add_argument("--scratch", required=True)
    args = options.parse_args()
    source = os.path.dirname(os.path.realpath(args.kz))
    if os.path.realpath(args.build) != os.path.join(source, "build", "win"):
        print("skipped: ./kz runs build/win of its checkout, and this build is %s" % args.build)
        return SKIP
    os.makedirs(args.scratch, exist_ok=True)
    echo = os.path.join(source, "tests", "host", "kzrun", "scripts", "echo_arguments.vbs")
    sleeper = os.path.join(args.scratch, "sleeps.vbs")
    with open(sleeper, "w") as out:
        out.write("WScript.Echo \"started\"\r\nWScript.Sleep 60000\r\nWScript.Echo \"woke\"\r\n")

    # (what, arguments, exit status (None: any failure), words on standard output, on standard error)
    cases = [
        ("no script", [], 2, "", "no script to run"),
        ("a time-out that is no number", ["--timeout", "soon", echo], 2, "", "--timeout needs a number"),
        ("an unknown option", ["--bogus", echo], 2, "", "unknown option --bogus"),
        ("--capture without its file", [echo, "--capture"], 2, "", "--capture needs a file"),
        ("a Windows path, its arguments passed on", [windows_path(echo), "a", "b c"], 0, "[a]\n[b c]\n", ""),
        ("options after the script go to the script after --", [echo, "x", "--", "--timeout"], 0,
         "[x]\n[--timeout]\n", ""),
        ("a file that is no script", [os.path.join(source, "README.md")], 1, "",
         "'#' does not open a date literal"),
        ("a run longer than its time-out is stopped", ["--timeout", "3", sleeper], None, "started\n",
         "did not finish within 3s"),
    ]
    failures = 0
    for what, arguments, status, output, errors in cases:
        began = time.monotonic()
        run = run_kz(args.kz, arguments, args.scratch)
        took = time.monotonic() - began
        problems = []
        if status is None and run.returncode == 0:
            problems.append("exit status 0, a failure expected")
        elif status is not None and run.returncode != status:
            problems.append("exit status %d, not %d" % (run.returncode, status))
        if output and run.stdout.replace("\r\n", "\n") != output:
            problems.append("standard output %r, not %r" % (run.stdout, output))
        if errors and errors not in run.stderr:
            problems.append("standard error lacks %r: %r" % (errors, run.stderr[-400:]))
        if status is None and took > 60:
            problems.append("took %.0f s to stop" % took)
        for problem in problems:
            print("%s: %s" % (what, problem))
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
