#!/usr/bin/env python3
"""Draws the feedback window's pictures into Contents/Resources (run from any folder)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_writer import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Contents", "Resources")


def write_picture(name, width, height, pixel):
    write_png(os.path.join(OUT, name + ".png"), width, height, pixel)


def rounded_inside(x, y, w, h, r):
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def panel(width, height, fill, edge):
    def pixel(x, y):
        if not rounded_inside(x, y, width, height, 10):
            return (0, 0, 0, 0)
        if not rounded_inside(x - 1.5, y - 1.5, width - 3, height - 3, 8.5):
            return edge
        return fill
    return pixel


def disc(size, fill, edge, cross):
    c = size / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        if d > c - 0.5:
            return (0, 0, 0, 0)
        u, v = x - c, y - c
        if abs(abs(u) - abs(v)) < size * 0.08 and abs(u) < size * 0.22:
            return cross
        return edge if d > c - 3 else fill
    return pixel


def hint(width, height):
    base = panel(width, height, (255, 244, 190, 235), (150, 120, 40, 255))

    def pixel(x, y):
        # A lever: a bar with a knob, and arrows left and right of it.
        if abs(y - height * 0.55) < 3 and width * 0.2 < x < width * 0.8:
            return (90, 70, 20, 255)
        if math.hypot(x - width * 0.62, y - height * 0.55) < 9:
            return (200, 90, 30, 255)
        for tip, sign in ((width * 0.12, 1), (width * 0.88, -1)):
            dx = (x - tip) * sign
            if 0 <= dx < 10 and abs(y - height * 0.55) < 10 - dx:
                return (90, 70, 20, 255)
        return base(x, y)
    return pixel


def nav(size, dynamic):
    def pixel(x, y):
        c = size / 2.0
        d = math.hypot(x - c, y - c)
        if d > c - 0.5:
            return (0, 0, 0, 0)
        if dynamic and abs(d - c * 0.55) < 1.6:
            return (30, 90, 200, 255)
        if d < c * 0.3:
            return (30, 90, 200, 255)
        return (210, 225, 250, 255) if d < c - 2 else (30, 90, 200, 255)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_picture("feedback", 240, 72, panel(240, 72, (236, 236, 236, 240), (120, 120, 120, 255)))
    write_picture("closebox", 32, 32, disc(32, (70, 70, 70, 255), (230, 230, 230, 255), (255, 255, 255, 255)))
    write_picture("closebox_pressed", 32, 32, disc(32, (20, 20, 20, 255), (230, 230, 230, 255), (200, 200, 200, 255)))
    write_picture("levercast", 160, 60, hint(160, 60))
    write_picture("static", 16, 16, nav(16, False))
    write_picture("dynamic", 16, 16, nav(16, True))


if __name__ == "__main__":
    main()
