#!/usr/bin/env python3
"""./kz run as a user types it: its own mistakes, a Windows path, a script that is no
script, a run that outlives its --timeout, runs side by side, and a run killed from
outside. It runs the real ./kz, which builds the cross tree it runs from, so it runs only
when that tree is the one under test."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def windows_path(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


class Run:
    def __init__(self, returncode, stdout, stderr):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


class Started:
    """./kz run under way, with its output in files: Wine's helper processes outlive the run
    and would hold a pipe open."""

    def __init__(self, command, scratch, name, environment=None):
        self.paths = [os.path.join(scratch, name + suffix) for suffix in (".out", ".err")]
        self.files = [open(path, "w") for path in self.paths]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.files[0],
                                        stderr=self.files[1], env=environment)

    def output(self):
        with open(self.paths[0], errors="replace") as text:
            return text.read().replace("\r\n", "\n")

    def wait_for_output(self, words, seconds=240):
        deadline = time.monotonic() + seconds
        while words not in self.output():
            if self.process.poll() is not None or time.monotonic() > deadline:
                return False
            time.sleep(0.2)
        return True

    def finish(self, seconds=300):
        status = self.process.wait(timeout=seconds)
        for f in self.files:
            f.close()
        with open(self.paths[1], errors="replace") as text:
            return Run(status, self.output(), text.read())


def run_kz(kz, arguments, scratch):
    return Started([kz, "run"] + arguments, scratch, "run").finish()


def write_script(scratch, name, lines):
    path = os.path.join(scratch, name)
    with open(path, "w") as out:
        out.write("\r\n".join(lines) + "\r\n")
    return path


def waiting_script(scratch, flag):
    """Says "started", then waits (at most two minutes) for the flag file, then says "woke":
    it lasts as long as the test needs, however loaded the machine."""
    return write_script(scratch, "waits.vbs", [
        "Set fso = CreateObject(\"Scripting.FileSystemObject\")",
        "WScript.Echo \"started\"",
        "n = 0",
        "Do Until fso.FileExists(\"%s\") Or n > 1200" % windows_path(flag),
        "  WScript.Sleep 100",
        "  n = n + 1",
        "Loop",
        "WScript.Echo \"woke\""])


def runner_processes(script):
    """The Unix processes of kzrun.exe running script."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                words = f.read().split(b"\0")
        except (OSError, ValueError):
            continue
        if words and words[0].endswith(b"kzrun.exe") and windows_path(script).encode() in words:
            found.append(int(entry))
    return found


def side_by_side(kz, scratch):
    """A long run and several short ones started together as from other terminals, in the
    checkout's own prefix, and one more from the test suite's session, in the suite's
    prefix: every run ends as its script does, and the long one outlives the short ones."""
    flag = os.path.join(scratch, "wake")
    if os.path.exists(flag):
        os.remove(flag)
    # Another terminal's environment: none of the suite's display, prefix or settings.
    elsewhere = {k: v for k, v in os.environ.items() if k in ("PATH", "HOME", "LANG", "USER")}
    long_run = Started([kz, "run", waiting_script(scratch, flag)], scratch, "long", elsewhere)
    if not long_run.wait_for_output("started\n"):
        return ["the long run did not start: %r" % (long_run.finish().stderr[-400:],)]
    short = write_script(scratch, "short.vbs", ["WScript.Echo \"short \" & WScript.Arguments(0)"])
    runs = [Started([kz, "run", short, str(n)], scratch, "short%d" % n, elsewhere if n else None)
            for n in range(6)]
    problems = []
    for n, started in enumerate(runs):
        run = started.finish()
        if run.returncode != 0 or run.stdout != "short %d\n" % n:
            problems.append("short run %d: exit status %d, output %r, errors %r" %
                            (n, run.returncode, run.stdout, run.stderr[-400:]))
    open(flag, "w").close()
    run = long_run.finish()
    if run.returncode != 0 or run.stdout != "started\nwoke\n":
        problems.append("the long run: exit status %d, output %r, errors %r" %
                        (run.returncode, run.stdout, run.stderr[-400:]))
    return problems


def killed_from_outside(kz, scratch):
    """The runner's process killed: the run says so and fails, whatever status Wine gives."""
    flag = os.path.join(scratch, "never")
    script = waiting_script(scratch, flag)
    started = Started([kz, "run", script], scratch, "killed")
    if not started.wait_for_output("started\n"):
        return ["the run to kill did not start: %r" % (started.finish().stderr[-400:],)]
    for pid in runner_processes(script):
        os.kill(pid, signal.SIGKILL)
    run = started.finish()
    problems = []
    if run.returncode == 0:
        problems.append("a killed run exited 0")
    if "ended without finishing its run" not in run.stderr:
        problems.append("a killed run does not say so: %r" % run.stderr[-400:])
    if "woke" in run.stdout:
        problems.append("the run was not killed: %r" % run.stdout)
    return problems


def silent_death(wine_exec, scratch):
    """A program that ends with status 0 and no verdict (as a Wine process does whose
    wineserver goes away) is no success."""
    run = Started([wine_exec, "--verdict", "cmd", "/c", "exit 0"], scratch, "silent").finish()
    problems = []
    if run.returncode == 0 or "ended without finishing its run" not in run.stderr:
        problems.append("a program that wrote no verdict: exit status %d, errors %r" %
                        (run.returncode, run.stderr[-400:]))
    return problems


def check(kz, source, scratch):
    echo = os.path.join(source, "tests", "host", "kzrun", "scripts", "echo_arguments.vbs")
    sleeper = os.path.join(scratch, "sleeps.vbs")
    with open(sleeper, "w") as out:
        out.write("WScript.Echo \"started\"\r\nWScript.Sleep 60000\r\nWScript.Echo \"woke\"\r\n")

    screen = os.path.join(scratch, "screen.vbs")
    with open(screen, "w") as out:
        out.write("Set shell = WScript.CreateObject(\"CShell\")\r\n"
                  "Set info = WScript.CreateObject(\"KZSysInfo\")\r\n"
                  "WScript.Echo shell.ScreenWidth, shell.ScreenHeight, info.WorkAreaWidth, info.WorkAreaHeight\r\n")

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
        ("an unknown style, refused with the names", ["--style", "pam", echo], 2, "",
         "unknown style pam; the styles are desktop, palm, series80, series60, uiq, 800"),
        ("a screen that is no size", ["--screen", "big", echo], 2, "", "--screen needs WIDTHxHEIGHT"),
        ("the screen the application reads on --screen 160x160", ["--screen", "160x160", screen], 0,
         "160 160 160 160\n", ""),
        ("a run longer than its time-out is stopped", ["--timeout", "3", sleeper], None, "started\n",
         "did not finish within 3s"),
    ]
    failures = 0
    for what, arguments, status, output, errors in cases:
        began = time.monotonic()
        run = run_kz(kz, arguments, scratch)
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
    wine_exec = os.path.join(source, "tools", "wine-exec")
    for what, check in [("runs side by side", lambda: side_by_side(kz, scratch)),
                        ("a run killed from outside", lambda: killed_from_outside(kz, scratch)),
                        ("a program that dies silently", lambda: silent_death(wine_exec, scratch))]:
        problems = check()
        for problem in problems:
            print("%s: %s" % (what, problem))
        failures += bool(problems)
    return 1 if failures else 0



def main():
    options = argparse.ArgumentParser()
    options.add_argument("--kz", required=True)
    options.add_argument("--build", required=True)
    options.add_argument("--scratch", required=True, help="the folder for the runs' own folders")
    args = options.parse_args()
    source = os.path.dirname(os.path.realpath(args.kz))
    if os.path.realpath(args.build) != os.path.join(source, "build", "win"):
        print("skipped: ./kz runs build/win of its checkout, and this build is %s" % args.build)
        return SKIP
    os.makedirs(args.scratch, exist_ok=True)
    # A folder of this run's own: a second suite beside this one runs this test too, and
    # its scripts, their outputs and the runner it kills are not this one's.
    scratch = tempfile.mkdtemp(prefix="run-", dir=args.scratch)
    try:
        return check(args.kz, source, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
