#!/usr/bin/env python3
"""Runs every snippet of a Markdown guide the way a reader would.

A ```vbscript block whose first line is a comment naming a file (' first.vbs: ...) is
saved under that name. Each line of a ```sh block is a ./kz command: `./kz run ...` lines
run the saved script through kzrun.exe under Wine, with the same options and arguments
(a script that runs the shell's loop with no arguments must still be running after a
while, waiting for the reader);
other ./kz commands must be ones that ./kz offers. A ```text block after a run is what the
run must print, line for line. A picture asked for with --capture must be a bitmap, and
the colours listed below for it must appear in it.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# Colours (R, G, B) that a captured picture must show, by file name.
PICTURE_COLOURS = {
    "button.bmp": [(240, 240, 240), (160, 190, 250), (0, 0, 0)],  # the frame, the button's face, its outline
}


def blocks(text):
    """(language, body, line number) of each fenced block."""
    found = []
    lines = text.splitlines()
    index = 0
    while index < len(lines):
        opening = re.match(r"^```(\w*)", lines[index])
        if not opening:
            index += 1
            continue
        start = index + 1
        index += 1
        while index < len(lines) and not lines[index].startswith("```"):
            index += 1
        found.append((opening.group(1), "\n".join(lines[start:index]), start + 1))
        index += 1
    return found


def kz_commands(kz):
    with open(kz, encoding="utf-8") as handle:
        return set(re.findall(r"^#\s+\./kz (\w+)", handle.read(), re.MULTILINE))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def colours_of_bitmap(path):
    with open(path, "rb") as handle:
        data = handle.read()
    if data[:2] != b"BM":
        raise ValueError("not a bitmap")
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    if bits not in (24, 32):
        raise ValueError("%d bits per pixel" % bits)
    step = bits // 8
    stride = (width * step + 3) & ~3
    colours = set()
    for row in range(abs(height)):
        base = offset + row * stride
        for column in range(width):
            b, g, r = data[base + column * step:base + column * step + 3]
            colours.add((r, g, b))
    return colours


class Guide:
    def __init__(self, options):
        self.options = options
        self.scratch = options.scratch
        self.commands = kz_commands(options.kz)
        self.scripts = {}
        self.run_scripts = set()
        self.failures = []
        self.last_run = None  # (command line, output) waiting for its text block

    def fail(self, line, message):
        self.failures.append("%s:%d: %s" % (self.options.doc, line, message))

    def script(self, body, line):
        named = re.match(r"^'\s*([\w.-]+\.vbs)\b", body)
        if not named:
            self.fail(line, "a VBScript snippet starts with a comment naming its file (' name.vbs: ...)")
            return
        self.scripts[named.group(1)] = line
        with open(os.path.join(self.scratch, named.group(1)), "w", encoding="utf-8", newline="\r\n") as handle:
            handle.write(body + "\n")

    def shell(self, body, line):
        for offset, command in enumerate(body.splitlines()):
            command = command.strip()
            if not command or command.startswith("#"):
                continue
            where = line + offset
            words = command.split()
            if words[0] != "./kz" or len(words) < 2 or words[1] not in self.commands:
                self.fail(where, "%r is not a command of ./kz (%s)" % (command, ", ".join(sorted(self.commands))))
            elif words[1] == "run":
                self.run(words[2:], where, command)

    def run(self, words, line, command):
        arguments, captures = [], []
        while words and words[0].startswith("--"):
            option = words.pop(0)
            if option in ("--capture", "--timeout") and words:
                value = words.pop(0)
                if option == "--capture":
                    captures.append(value)
                    value = windows_path(os.path.join(self.scratch, value))
                arguments += [option, value]
            else:
                self.fail(line, "the guide's run uses an option the test does not know: %s" % option)
                return
        if not words or words[0] not in self.scripts:
            self.fail(line, "%r runs a script the guide has not shown before" % command)
            return
        self.run_scripts.add(words[0])
        # A script that runs the shell's loop and gets no arguments waits for the reader's
        # clicks; the test cannot click, so that run only has to start and keep running.
        with open(os.path.join(self.scratch, words[0]), encoding="utf-8") as handle:
            waits = not words[1:] and "shell.Loop" in handle.read()
        for picture in captures:
            if os.path.exists(os.path.join(self.scratch, picture)):
                os.remove(os.path.join(self.scratch, picture))
        program = [self.options.wine_exec, "--timeout", "10" if waits else "120", self.options.kzrun] + arguments
        program += [windows_path(os.path.join(self.scratch, words[0]))] + words[1:]
        result = subprocess.run(program, cwd=self.scratch, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        output = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if waits:
            if result.returncode not in (124, 137):
                self.fail(line, "%r should wait for the reader, but ended (%d):\n%s" % (command, result.returncode,
                                                                                         output))
            return
        if result.returncode != 0:
            self.fail(line, "%r ended with %d:\n%s" % (command, result.returncode, output))
        for picture in captures:
            self.picture(os.path.join(self.scratch, picture), line)
        self.last_run = (command, output)

    def picture(self, path, line):
        try:
            colours = colours_of_bitmap(path)
        except (OSError, ValueError, struct.error) as error:
            self.fail(line, "%s is not a readable picture: %s" % (os.path.basename(path), error))
            return
        for colour in PICTURE_COLOURS.get(os.path.basename(path), []):
            if colour not in colours:
                self.fail(line, "%s lacks the colour %s" % (os.path.basename(path), colour))

    def expected(self, body, line):
        if self.last_run is None:
            self.fail(line, "an output block that follows no run")
            return
        command, output = self.last_run
        self.last_run = None
        printed = [text.rstrip() for text in output.rstrip("\n").split("\n")]
        wanted = [text.rstrip() for text in body.rstrip("\n").split("\n")]
        if printed != wanted:
            self.fail(line, "%r printed\n%s\ninstead of\n%s" % (command, "\n".join(printed), "\n".join(wanted)))

    def check(self):
        with open(self.options.doc, encoding="utf-8") as handle:
            found = blocks(handle.read())
        for language, body, line in found:
            if language == "vbscript":
                self.script(body, line)
            elif language == "sh":
                self.shell(body, line)
            elif language == "text":
                self.expected(body, line)
            else:
                self.fail(line, "a snippet in %r, which the test cannot run" % (language or "no language"))
        for name, line in sorted(self.scripts.items()):
            if name not in self.run_scripts:
                self.fail(line, "%s is never run by a ./kz run line" % name)
        return self.failures


def main():
    options = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    options.add_argument("--doc", required=True)
    options.add_argument("--kz", required=True, help="the project's ./kz, for its list of commands")
    options.add_argument("--kzrun", required=True)
    options.add_argument("--wine-exec", required=True)
    options.add_argument("--scratch", required=True,
                         help="the folder for the runs' own folders, each for the scripts and what they write")
    arguments = options.parse_args()
    os.makedirs(arguments.scratch, exist_ok=True)
    # A folder of this run's own, which a second suite running this test beside it never
    # empties or writes into.
    arguments.scratch = tempfile.mkdtemp(prefix="run-", dir=arguments.scratch)
    try:
        failures = Guide(arguments).check()
    finally:
        shutil.rmtree(arguments.scratch, ignore_errors=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    print("%s: %s" % (arguments.doc, "every snippet ran as shown" if not failures else "%d faults" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
