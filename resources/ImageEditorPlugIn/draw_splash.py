#!/usr/bin/env python3
"""Draws the image-editor plug-ins' splash pictures into Contents/Resources (run from any folder):
"PSSplash" for the image editor's plug-in, "PSESplash" for the consumer edition's."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_writer import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Contents", "Resources")
# The feedback window shows a picture in its 240 x 72 picture area.
WIDTH, HEIGHT = 240, 72

# 5 x 7 letters, one string per row, "#" set.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    " ": ["....."] * 7,
}


def write_picture(name, width, height, pixel):
    write_png(os.path.join(OUT, name + ".png"), width, height, pixel)


def text_hit(text, left, top, scale, x, y):
    column = int((x - left) // scale)
    row = int((y - top) // scale)
    if x < left or y < top or row >= 7:
        return False
    letter, offset = divmod(column, 6)
    if letter >= len(text) or offset >= 5:
        return False
    return GLYPHS[text[letter]][row][offset] == "#"


def splash(edition):
    def pixel(x, y):
        cx = min(max(x, 10), WIDTH - 10)
        cy = min(max(y, 10), HEIGHT - 10)
        if (x - cx) ** 2 + (y - cy) ** 2 > 10 * 10:
            return (0, 0, 0, 0)
        # The device's ring on the left.
        d = math.hypot(x - 40, y - 36)
        if 17 <= d <= 24:
            return (230, 150, 40, 255)
        if d <= 7:
            return (200, 200, 205, 255)
        if text_hit("TRELVO", 84, 10, 3, x, y):
            return (245, 245, 245, 255)
        if text_hit(edition, 84, 41, 3, x, y):
            return (230, 150, 40, 255)
        shade = int(40 + 25 * y / HEIGHT)
        return (shade, shade, shade + 8, 235)
    return pixel


if __name__ == "__main__":
    write_picture("PSSplash", WIDTH, HEIGHT, splash("PS"))
    write_picture("PSESplash", WIDTH, HEIGHT, splash("PSE"))
