#!/usr/bin/env python3
"""Writes the seed palettes of the fuzz corpus (run from this folder)."""
import struct

def u8(v): return struct.pack(">B", v)
def u16(v): return struct.pack(">H", v)
def u32(v): return struct.pack(">I", v)
def uni(s): return u32(len(s) + 1) + b"".join(u16(ord(c)) for c in s) + u16(0)
def s8(s): return u32(len(s)) + s
def cls(c): return u32(0) + c
def action(i, name, items): return u16(i) + b"\0" * 4 + uni(name) + u8(0) + u32(len(items)) + b"".join(items)
def aset(name, actions): return uni(name) + u8(0) + u32(len(actions)) + b"".join(actions)
def palette(sets): return u32(0x10) + u32(len(sets)) + b"".join(sets)
def item(desc=None):
    body = b"\0" * 4 + b"TEXT" + s8(b"Mk  ") + s8(b"")
    return body + (u32(1) + desc if desc is not None else u32(0))
def desc(entries): return uni("") + cls(b"null") + u32(len(entries)) + b"".join(entries)

values = [
    cls(b"Hrzn") + b"UntF" + b"#Pxl" + b"\0" * 8,
    cls(b"Dbl ") + b"doub" + b"\0" * 8,
    cls(b"Txt ") + b"TEXT" + uni("hello"),
    cls(b"Enm ") + b"enum" + cls(b"Ordn") + s8(b"Trgt"),
    cls(b"Lst ") + b"VlLs" + u32(2) + b"long" + u32(5) + b"Objc" + desc([cls(b"b   ") + b"bool" + u8(1)]),
    cls(b"null") + b"obj " + u32(3) + b"prop" + uni("") + cls(b"Prpr") + cls(b"Lyr ")
        + b"name" + uni("") + cls(b"Lyr ") + uni("Background")
        + b"indx" + uni("") + cls(b"Lyr ") + u32(2),
    cls(b"Typ ") + b"type" + uni("") + cls(b"Clr "),
    cls(b"Als ") + b"alis" + s8(b"alias"),
]
seeds = {
    "two_sets": palette([aset("Default", [action(0, "Vignette", [item()])]),
                         aset("Mine", [action(1, "Sepia", []), action(2, "Frame", [item(desc(values))])])]),
    "empty": palette([]),
    "idnt": palette([aset("S", [action(0, "A", [item(desc([cls(b"null") + b"obj " + u32(1) + b"Idnt" + uni("") + cls(b"x   ") + u32(1)]))])])]),
    "bad_identifier": palette([aset("S", [action(0, "A", [b"\0" * 4 + b"type"])])]),
}
for name, data in seeds.items():
    with open("corpus/" + name + ".psp", "wb") as f:
        f.write(data)
