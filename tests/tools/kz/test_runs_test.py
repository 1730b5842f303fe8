#!/usr/bin/env python3
"""Two runs of the test suite at once in one build tree, as from two terminals: each takes a
prefix, a session and a display of its own, and the tests that trip over each other when
they share one (the desktop's focus, the regional settings, the registry, the sound
device's file, a scratch folder in the build tree) pass in both. Only a few tests: the whole
suite twice is measured by hand."""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import time

TESTS = ("^(shell_frame_test|devices_localization_user_locale_test|devices_localization_user_locale_ja_test|"
         "devices_audio_test|host_registration_test|tools_getting_started_test)$")
COUNT = 6


def run_folder_of(build, pid):
    """The run folder whose session lists the process pid as a member, or None."""
    for member in glob.glob(os.path.join(build, "test-runs", "*", "wineprefix.session", "members", "%d.*" % pid)):
        return os.path.dirname(os.path.dirname(os.path.dirname(member)))
    return None


def read(path):
    try:
        with open(path, errors="replace") as text:
            return text.read().strip()
    except OSError:
        return ""


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--source", required=True)
    options.add_argument("--build", required=True)
    args = options.parse_args()
    session = os.path.join(args.source, "tools", "wine-session")
    # Another terminal's environment: none of the suite's prefix, display or settings.
    elsewhere = {k: v for k, v in os.environ.items() if k in ("PATH", "HOME", "LANG", "USER")}
    elsewhere["KZ_BUILD_DIR"] = args.build
    problems = []
    with tempfile.TemporaryDirectory(prefix="kz-test-runs-") as scratch:
        logs = [open(os.path.join(scratch, "run%d.log" % n), "w+") for n in range(2)]
        runs = [subprocess.Popen([session, "--test-run", "ctest", "--test-dir", args.build, "-R", TESTS,
                                  "--output-on-failure", "-j", "4"],
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=elsewhere)
                for log in logs]
        # Where each run is, read while both are under way: a run is a member of its
        # folder's session from its start to its end.
        folders, displays = [None, None], [None, None]
        deadline = time.monotonic() + 120
        while None in displays and time.monotonic() < deadline and all(r.poll() is None for r in runs):
            for n, run in enumerate(runs):
                folders[n] = folders[n] or run_folder_of(args.build, run.pid)
                if folders[n] and not displays[n]:
                    displays[n] = read(os.path.join(folders[n], "wineprefix.session", "display")) or None
            time.sleep(0.1)
        for n, run in enumerate(runs):
            try:
                status = run.wait(timeout=540)
            except subprocess.TimeoutExpired:
                run.kill()
                status = run.wait()
            logs[n].seek(0)
            said = logs[n].read()
            logs[n].close()
            if status != 0 or "100%% tests passed, 0 tests failed out of %d" % COUNT not in said:
                problems.append("run %d: exit status %d:\n%s" % (n, status, said[-3000:]))
        if None in displays:
            problems.append("the runs were not both seen under way: folders %r, displays %r" % (folders, displays))
        elif folders[0] == folders[1] or displays[0] == displays[1]:
            problems.append("the runs shared their folder or display: folders %r, displays %r" % (folders, displays))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
