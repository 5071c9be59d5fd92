#!/usr/bin/env python3
"""Draws the default skin ("skins/default": its "~skin" and pictures) and the poof strip
"ToolbarPoof.png" and the About picture "OMSplash.png" of the core bundle's resources (run from any folder)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_writer import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.join(HERE, "skins", "default")
SIZE = 250
CENTRE = SIZE / 2.0
SLOTS = 8
GAP = math.radians(1.5)
# (level, inner radius, outer radius, icon size, colours: normal, rollover, selected)
# The slot names are drawn in black: every colour here stays light enough for them to read
# (a contrast of at least 4.5:1 even at the darker rim).
RINGS = [
    (0, 28, 72, 24, (206, 218, 236, 250), (170, 198, 236, 250), (244, 180, 100, 250)),
    (1, 74, 98, 16, (210, 226, 230, 250), (172, 208, 218, 250), (244, 180, 100, 250)),
    (2, 100, 123, 16, (220, 224, 232, 250), (188, 198, 216, 250), (244, 180, 100, 250)),
]


def coverage(inside, x, y):
    """Share of 3 x 3 samples of the pixel at (x, y) that lie inside the shape."""
    hits = 0
    for sy in (0.17, 0.5, 0.83):
        for sx in (0.17, 0.5, 0.83):
            hits += inside(x + sx, y + sy)
    return hits / 9.0


def segment_inside(inner, outer, slot):
    middle = -math.pi / 2 + slot * 2 * math.pi / SLOTS
    half = math.pi / SLOTS - GAP

    def inside(px, py):
        dx, dy = px - CENTRE, py - CENTRE
        r = math.hypot(dx, dy)
        if r < inner or r > outer:
            return False
        d = (math.atan2(dy, dx) - middle + math.pi) % (2 * math.pi) - math.pi
        return abs(d) <= half
    return inside


def segment_box(inner, outer, slot):
    middle = -math.pi / 2 + slot * 2 * math.pi / SLOTS
    half = math.pi / SLOTS
    xs, ys = [], []
    for i in range(33):
        a = middle - half + 2 * half * i / 32
        for r in (inner, outer):
            xs.append(CENTRE + r * math.cos(a))
            ys.append(CENTRE + r * math.sin(a))
    left, top = int(math.floor(min(xs))) - 1, int(math.floor(min(ys))) - 1
    right, bottom = int(math.ceil(max(xs))) + 1, int(math.ceil(max(ys))) + 1
    return left, top, right - left, bottom - top


def shaded(colour, inner, outer):
    """A colour lighter towards the ring's middle, with a darker rim."""
    def paint(px, py, share):
        r = math.hypot(px - CENTRE, py - CENTRE)
        t = 1 - abs((r - inner) / (outer - inner) * 2 - 1)
        light = 0.8 + 0.25 * t
        rgb = [min(255, int(c * light)) for c in colour[:3]]
        alpha = int(colour[3] * share)
        return tuple(int(c * 1) for c in rgb) + (alpha,)
    return paint


def draw_shape(path, box, inside, paint):
    left, top, width, height = box

    def pixel(x, y):
        gx, gy = left + x, top + y
        share = coverage(inside, gx, gy)
        if share == 0:
            return (0, 0, 0, 0)
        return paint(gx + 0.5, gy + 0.5, share)
    write_png(path, width, height, pixel, centres=False)


def polar(radius, angle):
    return CENTRE + radius * math.cos(angle), CENTRE + radius * math.sin(angle)


def layer_xml(level, inner, outer, icon, slot, box):
    left, top, width, height = box
    middle = -math.pi / 2 + slot * 2 * math.pi / SLOTS
    mid = (inner + outer) / 2.0
    ix, iy = polar(mid, middle)
    text_w, text_h = (48, 14) if level == 0 else (30, 12)
    ax, ay = polar(mid, middle + math.radians(15 if level == 0 else 12))
    fx, fy = polar(outer + 4, middle)
    names = "seg%d_%d" % (level, slot)
    place = 'Xoffset="%d" Yoffset="%d"' % (left, top)
    return (
        '\t\t<Layer IsHotSpot="true">\n'
        '\t\t\t<IconBounds Xoffset="%d" Yoffset="%d" Width="%d" Height="%d"></IconBounds>\n'
        '\t\t\t<TextBounds Xoffset="%d" Yoffset="%d" Width="%d" Height="%d"></TextBounds>\n'
        '\t\t\t<AdornmentBounds Xoffset="%d" Yoffset="%d" Width="8" Height="8"></AdornmentBounds>\n'
        '\t\t\t<FeedbackBounds Xoffset="%d" Yoffset="%d"></FeedbackBounds>\n'
        '\t\t\t<Image %s>%s.png</Image>\n'
        '\t\t\t<MaskImage %s>%s_mask.png</MaskImage>\n'
        '\t\t\t<RolloverImage %s>%s_over.png</RolloverImage>\n'
        '\t\t\t<SelectedImage %s>%s_selected.png</SelectedImage>\n'
        '\t\t</Layer>\n'
    ) % (round(ix - icon / 2), round(iy - icon / 2), icon, icon,
         round(ix - text_w / 2), round(iy - text_h / 2), text_w, text_h,
         round(ax - 4), round(ay - 4), round(fx), round(fy),
         place, names, place, names, place, names, place, names)


def draw_skin():
    os.makedirs(SKIN, exist_ok=True)
    centre_r = 26

    def centre_inside(px, py):
        return math.hypot(px - CENTRE, py - CENTRE) <= centre_r

    def centre_paint(px, py, share):
        r = math.hypot(px - CENTRE, py - CENTRE)
        grey = 120 if r > centre_r - 2 else 150 + int(24 * (1 - r / centre_r))
        return (grey, grey, grey + 8, int(245 * share))
    box = (int(CENTRE - centre_r) - 1, int(CENTRE - centre_r) - 1, 2 * centre_r + 3, 2 * centre_r + 3)
    draw_shape(os.path.join(SKIN, "centre.png"), box, centre_inside, centre_paint)

    xml = ['<MenuSkin Height="%d" Width="%d">\n' % (SIZE, SIZE),
           '\t<Feedback>feedback.png</Feedback>\n',
           '\t<SelectedSubmenuAdornment>submenu_selected.png</SelectedSubmenuAdornment>\n',
           '\t<UnselectedSubmenuAdornment>submenu.png</UnselectedSubmenuAdornment>\n']
    for level, inner, outer, icon, normal, over, selected in RINGS:
        xml.append('\t<MenuLevel Level="%d">\n' % level)
        if level == 0:
            xml.append('\t\t<Layer>\n\t\t\t<Image Xoffset="%d" Yoffset="%d">centre.png</Image>\n\t\t</Layer>\n'
                       % box[:2])
        for slot in range(SLOTS):
            seg_box = segment_box(inner, outer, slot)
            inside = segment_inside(inner, outer, slot)
            stem = os.path.join(SKIN, "seg%d_%d" % (level, slot))
            draw_shape(stem + ".png", seg_box, inside, shaded(normal, inner, outer))
            draw_shape(stem + "_mask.png", seg_box, inside, lambda px, py, s: (255, 255, 255, int(255 * s)))
            draw_shape(stem + "_over.png", seg_box, inside, shaded(over, inner, outer))
            draw_shape(stem + "_selected.png", seg_box, inside, shaded(selected, inner, outer))
            xml.append(layer_xml(level, inner, outer, icon, slot, seg_box))
        xml.append('\t</MenuLevel>\n')
    xml.append('</MenuSkin>\n')
    with open(os.path.join(SKIN, "~skin"), "w") as f:
        f.write("".join(xml))

    def rounded_inside(w, h, r):
        def inside(px, py):
            cx = min(max(px, r), w - r)
            cy = min(max(py, r), h - r)
            return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
        return inside
    # The feedback windows draw black text over this picture: a light panel with a darker rim.
    feedback = rounded_inside(240, 72, 10)
    inner_panel = rounded_inside(238, 70, 9)

    def feedback_paint(px, py, s):
        rim = not inner_panel(px - 1, py - 1)
        return (150, 156, 166, int(250 * s)) if rim else (240, 242, 246, int(250 * s))
    draw_shape(os.path.join(SKIN, "feedback.png"), (0, 0, 240, 72), feedback, feedback_paint)

    def triangle(px, py):
        return 1.5 <= px <= 6.5 and abs(py - 4) <= (6.5 - px) * 0.8 + 0.01
    draw_shape(os.path.join(SKIN, "submenu.png"), (0, 0, 8, 8), triangle,
               lambda px, py, s: (52, 60, 76, int(255 * s)))
    draw_shape(os.path.join(SKIN, "submenu_selected.png"), (0, 0, 8, 8), triangle,
               lambda px, py, s: (20, 20, 24, int(255 * s)))


def draw_poof():
    """Five 32 x 32 frames of a puff that grows and fades."""
    frame = 32

    def pixel(x, y):
        n, fx = divmod(x, frame)
        radius = 6 + 2.5 * n
        alpha = 1 - n / 5.0
        best = 0.0
        for k in range(5):
            a = k * 2 * math.pi / 5 + n * 0.3
            cx = 16 + (4 + 1.5 * n) * math.cos(a)
            cy = 16 + (4 + 1.5 * n) * math.sin(a)
            d = math.hypot(fx + 0.5 - cx, y + 0.5 - cy)
            best = max(best, min(1.0, max(0.0, (radius * 0.6 - d) / 2 + 0.5)))
        return (235, 235, 235, int(255 * best * alpha))
    write_png(os.path.join(HERE, "ToolbarPoof.png"), frame * 5, frame, pixel, centres=False)


def draw_splash():
    """The About picture "OMSplash.png": a dark panel with the wheel's three rings."""
    width, height = 240, 160
    cx, cy = width / 2.0, height / 2.0

    def pixel(x, y):
        r = math.hypot(x + 0.5 - cx, y + 0.5 - cy) * 250.0 / 140.0
        for level, inner, outer, _icon, normal, _over, _selected in RINGS:
            if inner <= r <= outer:
                return normal[:3] + (255,)
        shade = int(40 + 30 * y / height)
        return (shade, shade, shade + 10, 255)
    write_png(os.path.join(HERE, "OMSplash.png"), width, height, pixel, centres=False)


if __name__ == "__main__":
    draw_skin()
    draw_poof()
    draw_splash()
