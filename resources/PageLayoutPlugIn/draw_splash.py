#!/usr/bin/env python3
"""Draws the plug-in's banner "IDSplash.png" into Contents/Resources (run from any folder)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_writer import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Contents", "Resources")
WIDTH, HEIGHT = 320, 120


def inside_rounded(x, y, w, h, r):
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def banner(x, y):
    if not inside_rounded(x, y, WIDTH, HEIGHT, 14):
        return (0, 0, 0, 0)
    if not inside_rounded(x - 2, y - 2, WIDTH - 4, HEIGHT - 4, 12):
        return (40, 52, 70, 255)
    # The device's ring beside a page with a frame on it.
    d = math.hypot(x - 70, y - 60)
    if 30 <= d <= 42:
        return (230, 120, 30, 255)
    if d < 12:
        return (40, 52, 70, 255)
    if 140 <= x <= 290 and 20 <= y <= 100:
        if 170 <= x <= 250 and 40 <= y <= 75 and (x < 173 or x > 247 or y < 43 or y > 72):
            return (230, 120, 30, 255)
        return (255, 255, 255, 255)
    shade = int(200 + 40 * y / HEIGHT)
    return (shade - 30, shade - 20, shade, 255)


if __name__ == "__main__":
    write_png(os.path.join(OUT, "IDSplash.png"), WIDTH, HEIGHT, banner)
