#!/usr/bin/env python3
"""Draws the configuration window's pictures ("Trelvo", "Drag'n'drop ARROW", "url", "version",
"orbimenu", "Finder", "FinderDefault") and its button icons ("Plus.icns", "Gear.icns") of the
core bundle's resources (run from any folder)."""
import math
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from glyphs import text, text_width  # noqa: E402
from png_writer import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def panel(fill, mark, lines=(), scale=1):
    """A light panel with a dark mark in its top-left quarter, so a flipped picture shows, and its
    lines of text in the mark's colour, centred below the mark."""
    def pixel(w, h):
        height = (len(lines) * 10 - 3) * scale
        widest = max((text_width(line, scale) for line in lines), default=0)
        left = max(6, (w - widest) / 2)
        writing = text(list(lines), mark, scale, left, (h - height) / 2)

        def at(x, y):
            if x < w / 4 and y < h / 4:
                return mark
            return writing(x, y) or fill
        return at
    return pixel


def disc(colour, inner=None):
    def pixel(size):
        c = size / 2.0

        def at(x, y):
            d = math.hypot(x - c, y - c)
            if d > c - 1:
                return (0, 0, 0, 0)
            if inner and inner(x - c, y - c, c):
                return (250, 250, 250, 255)
            return colour
        return at
    return pixel


def plus(dx, dy, r):
    return abs(dx) < r * 0.15 and abs(dy) < r * 0.6 or abs(dy) < r * 0.15 and abs(dx) < r * 0.6


def gear(dx, dy, r):
    d = math.hypot(dx, dy)
    return d < r * 0.3


def icns(path, size, pixel):
    with tempfile.NamedTemporaryFile(suffix=".png", delete=False) as f:
        name = f.name
    write_png(name, size, size, pixel(size))
    data = open(name, "rb").read()
    os.unlink(name)
    element = b"ic07" + struct.pack(">I", len(data) + 8) + data
    with open(path, "wb") as f:
        f.write(b"icns" + struct.pack(">I", len(element) + 8) + element)


def main():
    # Texts dark on light, each well over 4.5:1.
    pictures = {
        "Trelvo": (160, 40, (220, 230, 245, 255), (30, 45, 100, 255), ["TRELVO"], 2),
        "Drag'n'drop ARROW": (64, 32, (245, 235, 210, 255), (100, 60, 10, 255), ["DRAG", "--->"], 1),
        "url": (200, 24, (225, 240, 225, 255), (20, 80, 20, 255), ["KARVESTA.EXAMPLE/TRELVO"], 1),
        "version": (120, 24, (235, 235, 235, 255), (50, 50, 50, 255), ["VERSION 1.0"], 1),
        "orbimenu": (96, 96, (230, 225, 245, 255), (60, 40, 120, 255), ["ORBI", "MENU"], 2),
        "Finder": (180, 120, (235, 240, 250, 255), (40, 60, 100, 255),
                   ["DRAG COMMANDS FROM", "THE COMMANDS TAB", "ONTO THE WHEEL'S", "SLOTS."], 1),
        "FinderDefault": (180, 120, (245, 245, 235, 255), (80, 80, 30, 255),
                          ["A BUILT-IN MENU:", "DUPLICATE IT TO", "MAKE A MENU OF", "YOUR OWN."], 1),
    }
    for name, (w, h, fill, mark, lines, scale) in pictures.items():
        write_png(os.path.join(HERE, name + ".png"), w, h, panel(fill, mark, lines, scale)(w, h))
    icns(os.path.join(HERE, "Plus.icns"), 32, disc((60, 140, 60, 255), plus))
    icns(os.path.join(HERE, "Gear.icns"), 32, disc((90, 90, 100, 255), gear))


if __name__ == "__main__":
    main()
