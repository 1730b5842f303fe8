#!/usr/bin/env python3
"""./kz gallery [--styles a,b,...] [--out FOLDER] SCRIPT [ARGS...]: runs the application once
in each look, on a private display of that look's usual screen, and writes FOLDER/index.html
(gallery/ by default): the pictures of the last frame side by side, the output of each run
under its picture. Each run starts in an empty folder of its own, so an application that
keeps its data in the current folder starts afresh in every look."""

import argparse
import html
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.realpath(__file__))
RUN_SECONDS = 120


def windows_path(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def wine_environment(build, screen=None):
    """The environment of a run in the build's prefix: with a screen, a session of its own."""
    environment = dict(os.environ, KZ_BUILD_DIR=build)
    environment.pop("KZ_SCREEN", None)
    if screen:
        environment["KZ_SCREEN"] = screen
    return environment


def run_wine(build, arguments, folder, screen=None):
    """kzrun.exe with arguments, its output and errors in files: Wine's helper processes
    outlive the run and would hold a pipe open. Answers (exit status, output, errors)."""
    names = [os.path.join(folder, name) for name in (".output", ".errors")]
    command = [os.path.join(HERE, "wine-session"), os.path.join(HERE, "wine-exec"), "--timeout", str(RUN_SECONDS),
               "--live", os.path.join(build, "bin", "kzrun.exe")] + arguments
    with open(names[0], "wb") as out, open(names[1], "wb") as err:
        status = subprocess.call(command, cwd=folder, env=wine_environment(build, screen), stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=err, timeout=RUN_SECONDS + 60)
    texts = []
    for name in names:
        with open(name, "rb") as text:
            texts.append(text.read().decode("utf-8", "replace").replace("\r\n", "\n"))
        os.remove(name)
    return status, texts[0], texts[1]


class Look:
    def __init__(self, line):
        name, style, screen, what = line.split(" ", 3)
        self.name, self.style, self.screen, self.what = name, int(style), screen, what


def known_looks(build, folder):
    status, output, errors = run_wine(build, ["--styles"], folder)
    if status != 0:
        raise SystemExit("./kz gallery: kzrun --styles failed: " + errors)
    return [Look(line) for line in output.splitlines() if line.strip()]


def read_bmp(path):
    """A 24-bit BMP file as kzrun writes it: (width, height, rows of RGB bytes, top first)."""
    with open(path, "rb") as picture:
        data = picture.read()
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError(path + " is not a BMP picture")
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    if bits != 24 or width <= 0 or height == 0:
        raise ValueError(path + " is not a 24-bit picture")
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        stored = abs(height) - 1 - y if height > 0 else y
        row = data[offset + stride * stored:offset + stride * stored + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
        rows.append(bytes(rgb))
    return width, abs(height), rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    pixels = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def shown_command(script, arguments, styles):
    """The command as a user types it, with the script relative to the checkout when it lies there."""
    source = os.path.dirname(HERE)
    path = os.path.realpath(script)
    if path.startswith(source + os.sep):
        script = os.path.relpath(path, source)
    words = ["./kz", "gallery"] + (["--styles", styles] if styles else []) + [script] + list(arguments)
    return " ".join(word if word and " " not in word else '"%s"' % word for word in words)


def page(title, command, entries):
    figures = []
    for look, picture, status, output in entries:
        caption = "%s (%d), %s: %s" % (look.name, look.style, look.screen, look.what)
        shown = ('<img src="%s" width="%d" height="%d" alt="%s">' % (picture[0], picture[1], picture[2], look.name)
                 if picture else "<p>no picture</p>")
        ending = "" if status == 0 else "<p>exit status %d</p>\n" % status
        figures.append('<figure>\n<figcaption>%s</figcaption>\n%s\n%s<pre>%s</pre>\n</figure>' %
                       (html.escape(caption), shown, ending, html.escape(output)))
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>%s</title>\n<style>\n"
            "body { font-family: sans-serif; }\n"
            ".looks { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 1.5em; }\n"
            "figure { margin: 0; }\nfigcaption { font-weight: bold; margin-bottom: 0.4em; }\n"
            "img { border: 1px solid #888; image-rendering: pixelated; }\n"
            "pre { max-width: 40em; white-space: pre-wrap; background: #f4f4f4; padding: 0.4em; }\n"
            "</style>\n</head>\n<body>\n<h1>%s</h1>\n<p>Made by <code>%s</code>.</p>\n<div class=\"looks\">\n%s\n"
            "</div>\n</body>\n</html>\n") % (html.escape(title), html.escape(title), html.escape(command),
                                               "\n".join(figures))


def main():
    options = argparse.ArgumentParser(prog="./kz gallery", description=__doc__.split("\n\n")[0])
    options.add_argument("--build", required=True, help=argparse.SUPPRESS)
    options.add_argument("--styles", help="the looks to show, separated by commas (all by default)")
    options.add_argument("--out", default="gallery", help="the folder of index.html and the pictures")
    options.add_argument("script")
    options.add_argument("arguments", nargs=argparse.REMAINDER)
    args = options.parse_args()
    args.build = os.path.realpath(args.build)
    if not os.path.isfile(args.script):
        raise SystemExit("./kz gallery: there is no script " + args.script)
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="kz-gallery-")
    try:
        looks = known_looks(args.build, work)
        if args.styles:
            wanted = [name.strip() for name in args.styles.split(",") if name.strip()]
            unknown = [name for name in wanted if name not in [look.name for look in looks]]
            if unknown:
                raise SystemExit("./kz gallery: unknown style %s; the styles are %s" %
                                 (", ".join(unknown), ", ".join(look.name for look in looks)))
            looks = [look for name in wanted for look in looks if look.name == name]
        entries, failed = [], False
        for look in looks:
            folder = os.path.join(work, look.name)
            os.makedirs(folder)
            capture = os.path.join(folder, look.name + ".bmp")
            status, output, errors = run_wine(
                args.build, ["--style", look.name, "--capture", windows_path(capture), windows_path(args.script)] +
                args.arguments, folder, look.screen)
            picture = None
            if os.path.exists(capture):
                width, height, rows = read_bmp(capture)
                name = look.name + ".png"
                write_png(os.path.join(args.out, name), width, height, rows)
                picture = (name, width, height)
            entries.append((look, picture, status, output + errors))
            failed |= status != 0
            print("%s: %s" % (look.name, "exit status %d" % status if status else "done"))
        title = os.path.basename(args.script) + " in every look"
        with open(os.path.join(args.out, "index.html"), "w", encoding="utf-8", newline="\n") as out:
            out.write(page(title, shown_command(args.script, args.arguments, args.styles), entries))
        print("./kz gallery: " + os.path.join(args.out, "index.html"))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
