#!/usr/bin/env python3
"""Checks a picture of the screen for the instrument's canvas in one or more editor areas, at the
text-free places of tests/support/CanvasLandmarks.h (read from there, one landmark a line), as the
C++ tests do with vorn::test::showsCanvas. Exits 0 when every area shows every landmark, 1
otherwise with what each place shows; 2 when the picture cannot be read.

Usage: canvas_check.py <picture> <x> <y> <width> <height> [<x> <y> <width> <height> ...]
"""
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "support", "CanvasLandmarks.h")


def landmarks():
    text = open(TABLE).read()
    found = [(name, float(x), float(y), int(argb, 16))
             for name, x, y, argb in re.findall(r'\{ "([^"]+)", ([0-9.]+)f, ([0-9.]+)f, 0x([0-9a-fA-F]{8})u \}', text)]
    tolerance = re.search(r"kLandmarkTolerance = ([0-9]+);", text)
    if not found or not tolerance:
        sys.exit("canvas_check: no landmarks in " + TABLE)
    return found, int(tolerance.group(1))


def read_picture(path):
    """The picture as (width, height, rgb bytes), through ImageMagick's plain PPM."""
    try:
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True, timeout=60).stdout
    except (OSError, subprocess.SubprocessError) as e:
        print("canvas_check: cannot read %s: %s" % (path, e))
        sys.exit(2)
    fields, at = [], 2
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[at:end]))
        at = end
    width, height, _ = fields
    return width, height, data[at + 1:]


def canvas_point(area, x, y):
    """Where a canvas point lies in the area of an editor: the canvas scaled uniformly to fit
    and centred."""
    left, top, width, height = area
    scale = min(width / 1240.0, height / 900.0)
    ox = math.floor((width - 1240.0 * scale) / 2.0)
    oy = math.floor((height - 900.0 * scale) / 2.0)
    return left + math.floor(ox + x * scale), top + math.floor(oy + y * scale)


def main():
    args = sys.argv[1:]
    if len(args) < 5 or (len(args) - 1) % 4:
        sys.exit(__doc__)
    marks, tolerance = landmarks()
    width, height, rgb = read_picture(args[0])
    areas = [tuple(int(v) for v in args[i:i + 4]) for i in range(1, len(args), 4)]
    wrong = []
    for area in areas:
        left, top, w, h = area
        if w < 100 or h < 100 or left < 0 or top < 0 or left + w > width or top + h > height:
            wrong.append("the editor at %s is not inside the picture of %dx%d" % (area, width, height))
            continue
        for name, x, y, argb in marks:
            px, py = canvas_point(area, x, y)
            seen = tuple(rgb[3 * (py * width + px):3 * (py * width + px) + 3])
            wanted = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255)
            if any(abs(a - b) > tolerance for a, b in zip(seen, wanted)):
                wrong.append("%s of the editor at %s, at %d %d, shows %02x%02x%02x instead of %02x%02x%02x"
                             % ((name, area, px, py) + seen + wanted))
    for line in wrong:
        print(line)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
