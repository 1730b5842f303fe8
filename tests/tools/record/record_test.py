#!/usr/bin/env python3
"""kzrun --record and --replay with real input: the contacts sample runs on a private
display while xdotool clicks a contact, edits its phone and leaves through the menu; the
session it recorded is then played into a new run on a copy of the same data. Both runs
must end with the same picture and the same saved contacts."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
HERE = os.path.dirname(os.path.realpath(__file__))


def windows_path(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


class Runner:
    def __init__(self, source, build, display):
        self.source, self.build, self.display = source, build, display

    def start(self, arguments, folder):
        """kzrun.exe on the contacts sample, its output in files of folder."""
        environment = dict(os.environ, KZ_BUILD_DIR=self.build, DISPLAY=self.display)
        command = [os.path.join(self.source, "tools", "wine-exec"), "--timeout", "120", "--live",
                   os.path.join(self.build, "bin", "kzrun.exe")] + arguments + [
            windows_path(os.path.join(self.source, "examples", "contacts.vbs")), windows_path(folder)]
        self.streams = [open(os.path.join(folder, name), "w") for name in ("out.txt", "err.txt")]
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.streams[0], stderr=self.streams[1],
                                env=environment)

    def finish(self, process, folder):
        status = process.wait(timeout=180)
        for stream in self.streams:
            stream.close()
        with open(os.path.join(folder, "err.txt"), errors="replace") as errors:
            return status, errors.read()

    def run(self, arguments, folder):
        return self.finish(self.start(arguments, folder), folder)


def xdotool(display, *arguments):
    result = subprocess.run(["xdotool"] + list(arguments), env=dict(os.environ, DISPLAY=display),
                            capture_output=True, text=True, timeout=30)
    return result.stdout


def recorded_clicks(session):
    with open(session) as text:
        return [tuple(map(int, found)) for found in re.findall(r"Host\.PointerDown (-?\d+), (-?\d+)", text.read())]


def drive(display, session):
    """The user's input, in the frame's client coordinates once the first click shows where
    the client area lies on the screen."""
    window = xdotool(display, "search", "--sync", "--onlyvisible", "--name", "^Contacts$").split()[0]  # waits for it
    xdotool(display, "windowfocus", "--sync", window)
    x, y = [int(v) for v in re.findall(r"(?:X|Y)=(\d+)", xdotool(display, "getwindowgeometry", "--shell", window))]
    # A first click on a contact (the list's first row lies near the client's top left).
    xdotool(display, "mousemove", str(x + 40), str(y + 80), "click", "1")
    for _ in range(50):
        clicks = recorded_clicks(session)
        if clicks:
            break
        time.sleep(0.1)
    else:
        raise RuntimeError("the first click was not recorded")
    left, top = x + 40 - clicks[0][0], y + 80 - clicks[0][1]

    def click(cx, cy):
        xdotool(display, "mousemove", str(left + cx), str(top + cy), "click", "1")
        time.sleep(0.3)

    time.sleep(0.3)
    click(40, 54)      # Grace Hopper, the list's second contact
    click(324, 88)     # her phone
    xdotool(display, "key", "--delay", "80", "BackSpace", "BackSpace", "BackSpace")
    xdotool(display, "key", "--delay", "120", "9", "9", "9")
    xdotool(display, "key", "Return")     # saved
    time.sleep(0.3)
    xdotool(display, "key", "alt+f")      # File
    time.sleep(0.5)
    xdotool(display, "key", "x")          # Exit


def listed(runner, folder):
    scratch = os.path.join(folder, "list")
    os.makedirs(scratch, exist_ok=True)
    environment = dict(os.environ, KZ_BUILD_DIR=runner.build)
    result = subprocess.run([os.path.join(runner.source, "tools", "wine-exec"),
                             os.path.join(runner.build, "bin", "kzrun.exe"),
                             windows_path(os.path.join(runner.source, "examples", "contacts.vbs")), windows_path(folder),
                             "list"], capture_output=True, text=True, env=environment, timeout=120)
    return result.stdout.replace("\r\n", "\n")


def pixels(path):
    with open(path, "rb") as picture:
        data = picture.read()
    return data[int.from_bytes(data[10:14], "little"):] if data[:2] == b"BM" else b""


def in_own_session(args):
    """The test again, inside a Wine session of its own: a private display, whose pointer and
    keyboard xdotool drives, and a wineserver of its own, so that no other test's frame takes
    the activation from the recorded one. No look's screen has this size, so no gallery
    shares the session."""
    environment = dict(os.environ, KZ_BUILD_DIR=args.build, KZ_SCREEN="1000x700", KZ_RECORD_INSIDE="1")
    return subprocess.call([os.path.join(args.source, "tools", "wine-session"), sys.executable, "-B",
                            os.path.realpath(__file__), "--source", args.source, "--build", args.build],
                           env=environment, stdin=subprocess.DEVNULL)


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--source", required=True)
    options.add_argument("--build", required=True)
    args = options.parse_args()
    if not shutil.which("xdotool"):
        print("skipped: xdotool is not installed (./kz setup installs it)")
        return SKIP
    if not os.environ.get("KZ_RECORD_INSIDE"):
        return in_own_session(args)
    display = os.environ["DISPLAY"]
    problems = []
    with tempfile.TemporaryDirectory(prefix="kz-record-") as scratch:
        recorded, replayed = os.path.join(scratch, "recorded"), os.path.join(scratch, "replayed")
        os.makedirs(recorded)
        os.makedirs(replayed)
        session = os.path.join(scratch, "session.vbs")
        runner = Runner(args.source, args.build, display)
        process = runner.start(["--record", windows_path(session), "--capture",
                                windows_path(os.path.join(scratch, "recorded.bmp"))], recorded)
        try:
            drive(display, session)
        except (RuntimeError, IndexError, subprocess.TimeoutExpired) as failure:
            process.kill()
            status, errors = runner.finish(process, recorded)
            return print("the input could not be given (%s): %s" % (failure, errors)) or 1
        status, errors = runner.finish(process, recorded)
        if status != 0:
            return print("the recorded run exited %d: %s" % (status, errors)) or 1
        status, errors = runner.run(["--replay", windows_path(session), "--capture",
                                     windows_path(os.path.join(scratch, "replayed.bmp"))], replayed)
        if status != 0:
            problems.append("the replayed run exited %d: %s" % (status, errors))
        first, second = listed(runner, recorded), listed(runner, replayed)
        # How many of the erasing keys took, on a loaded machine, depends on when the form
        # had the focus; the edit is there, and the replay gives what the recording saw.
        if not re.search(r"Grace Hopper \(Business\): 555-[0-9]*999,", first):
            problems.append("the recorded run did not save the edited phone: %r" % first)
        if first != second:
            problems.append("the saved contacts differ:\n%s\n%s" % (first, second))
        if not pixels(os.path.join(scratch, "recorded.bmp")) or \
                pixels(os.path.join(scratch, "recorded.bmp")) != pixels(os.path.join(scratch, "replayed.bmp")):
            problems.append("the last pictures differ")
        if problems:
            with open(session) as text:
                problems.append("the session:\n" + text.read())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
