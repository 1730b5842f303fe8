#!/usr/bin/env python3
"""What ./kz run adds to the run itself: a one-line script through ./kz run against the
same script through tools/wine-exec and kzrun.exe (a Wine session of its own in the
prefix already set up, as ./kz run starts one), five rounds, the two interleaved, as
bench/ratio.h does. Run it from the checkout after ./kz build, with no other Wine
program of this checkout running:

    python3 bench/runner/kz_run_bench.py [--rounds 5]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command):
    began = time.monotonic()
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    took = time.monotonic() - began
    if done.returncode != 0 or done.stdout.strip() != b"one":
        sys.exit("%s failed (%d): %r %r" % (command[0], done.returncode, done.stdout, done.stderr[-400:]))
    if done.stderr:
        sys.exit("%s wrote to standard error: %r" % (command[0], done.stderr[-400:]))
    return took


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--rounds", type=int, default=5)
    args = options.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
    kzrun = os.path.join(root, "build", "win", "bin", "kzrun.exe")
    if not os.path.exists(kzrun):
        sys.exit("no %s: ./kz build first" % kzrun)
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "one.vbs")
        with open(script, "w") as out:
            out.write('WScript.Echo "one"\r\n')
        windows_script = "Z:" + script.replace("/", "\\")
        kz_run = [os.path.join(root, "kz"), "run", script]
        bare = [os.path.join(root, "tools", "wine-exec"), kzrun, windows_script]
        timed(kz_run)  # builds what is missing, writes the build's stamp
        ours, theirs = [], []
        for _ in range(args.rounds):
            ours.append(timed(kz_run))
            theirs.append(timed(bare))
    ratios = sorted(a / b for a, b in zip(ours, theirs))
    print("%-46s %s %9.2f %s  %s %9.2f %s  ratio %5.2f (%4.2f-%4.2f)" %
          ("./kz run of a one-line script", "kz run", statistics.mean(ours), "s", "wine-exec",
           statistics.mean(theirs), "s", ratios[len(ratios) // 2], ratios[0], ratios[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
