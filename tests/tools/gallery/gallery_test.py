#!/usr/bin/env python3
"""./kz gallery through its tool: a small sample in every look (one picture per look, taken
on that look's screen, the output under each), and the page of the contacts sample in docs/
made by the same command from the code under test."""

import argparse
import filecmp
import html
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

SKIP = 77
LOOKS = ["desktop", "palm", "series80", "series60", "uiq", "800"]
SCREENS = {"desktop": "1024x768", "palm": "160x160", "series80": "640x200", "series60": "176x208",
           "uiq": "208x320", "800": "320x320"}


def gallery(source, build, out, arguments):
    command = [sys.executable, "-B", os.path.join(source, "tools", "gallery.py"), "--build", build, "--out", out]
    result = subprocess.run(command + arguments, cwd=source, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=900)
    return result.returncode, result.stdout + result.stderr


def png_pixels(path):
    """(width, height, the first pixel as 0xRRGGBB) of a PNG file that gallery.py wrote."""
    with open(path, "rb") as picture:
        data = picture.read()
    width, height = struct.unpack(">II", data[16:24])
    compressed, at = b"", 8
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        if data[at + 4:at + 8] == b"IDAT":
            compressed += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(compressed)
    return width, height, (raw[1] << 16) | (raw[2] << 8) | raw[3]


def check_sample(source, build, scratch):
    problems = []
    out = os.path.join(scratch, "sample")
    status, said = gallery(source, build, out, [os.path.join("tests", "tools", "gallery", "sample.vbs")])
    if status != 0:
        return ["the sample's gallery failed (%d): %s" % (status, said[-800:])]
    with open(os.path.join(out, "index.html"), encoding="utf-8") as page:
        text = page.read()
    figures = re.findall(r"<figure>\n<figcaption>(.*?)</figcaption>\n<img src=\"(.*?)\".*?>\n<pre>(.*?)</pre>", text,
                         re.S)
    names = [caption.split(" ")[0] for caption, _, _ in figures]
    if names != LOOKS:
        return ["the page shows %s, not one figure per look in order" % names]
    colours = set()
    for caption, picture, output in figures:
        look = caption.split(" ")[0]
        width, height, first = png_pixels(os.path.join(out, picture))
        output = html.unescape(output)
        said_colour = re.search(r"colour ([0-9A-F]+) <&>", output)
        if (width, height) != (60, 40):
            problems.append("%s: the picture is %dx%d, not the frame's 60x40" % (look, width, height))
        if "screen %s," % SCREENS[look] not in output:
            problems.append("%s: the output under it does not read its screen %s: %r" % (look, SCREENS[look], output))
        if not said_colour:
            problems.append("%s: no colour in the output under it: %r" % (look, output))
            continue
        bgr = int(said_colour.group(1), 16)
        if first != ((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16)):
            problems.append("%s: the picture's colour %06X is not the one the look translates to" % (look, first))
        colours.add(first)
    if len(colours) != 5:
        problems.append("%d colours for six looks, where the handhelds each have their own" % len(colours))
    return problems


def check_docs(source, build, scratch):
    published = os.path.join(source, "docs", "gallery")
    with open(os.path.join(published, "index.html"), encoding="utf-8") as page:
        made_by = re.search(r"Made by <code>\./kz gallery (.*?)</code>", page.read())
    if not made_by:
        return ["docs/gallery/index.html does not say the command that made it"]
    arguments = html.unescape(made_by.group(1)).split(" ")
    out = os.path.join(scratch, "docs")
    status, said = gallery(source, build, out, arguments)
    if status != 0:
        return ["the docs' gallery command failed (%d): %s" % (status, said[-800:])]
    names = sorted(os.listdir(published))
    if names != sorted(os.listdir(out)):
        return ["docs/gallery holds %s, the command makes %s" % (names, sorted(os.listdir(out)))]
    stale = [name for name in names if not filecmp.cmp(os.path.join(published, name), os.path.join(out, name), False)]
    if stale:
        return ["docs/gallery is not current (%s differ): run ./kz gallery --out docs/gallery %s" %
                (", ".join(stale), " ".join(arguments))]
    return []


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--source", required=True)
    options.add_argument("--build", required=True)
    args = options.parse_args()
    with tempfile.TemporaryDirectory(prefix="kz-gallery-test-") as scratch:
        problems = check_sample(args.source, args.build, scratch) + check_docs(args.source, args.build, scratch)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
