#!/usr/bin/env python3
"""Draws the two pictures the screens show: the application logo and the home screen's
decorative background. Only the standard library is used, so anyone can redraw them:

    python3 app/assets/make_images.py

Shapes are described as signed distance functions and sampled four times per pixel, which
gives smooth edges without a graphics library.
"""

import math
import os
import struct
import zlib

ACCENT = (0xF7, 0x31, 0x04)
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")


def write_png(path, width, height, pixels):
    """Writes RGBA rows (a list of bytearrays) as an 8-bit PNG."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def polygon(points):
    """Signed distance to a closed polygon (negative inside)."""

    def sdf(x, y):
        d = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            d = min(d, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return -d if inside else d

    return sdf


def render(width, height, layers):
    """layers: (sdf, (r, g, b), alpha) painted in order over a transparent canvas."""
    offsets = [(0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)]
    rows = []
    for py in range(height):
        row = bytearray(width * 4)
        for px in range(width):
            r = g = b = a = 0.0
            for sdf, colour, alpha in layers:
                cover = sum(1 for ox, oy in offsets if sdf(px + ox, py + oy) <= 0) / 4
                if cover == 0:
                    continue
                src = alpha * cover
                out = src + a * (1 - src)
                if out > 0:
                    r = (colour[0] * src + r * a * (1 - src)) / out
                    g = (colour[1] * src + g * a * (1 - src)) / out
                    b = (colour[2] * src + b * a * (1 - src)) / out
                a = out
            row[px * 4 : px * 4 + 4] = bytes(
                (round(r), round(g), round(b), round(a * 255))
            )
        rows.append(row)
    return rows


def logo():
    """An orange disc holding a white tag ring and a lightning bolt: tested, tagged, safe."""
    size = 256
    c = size / 2
    bolt = polygon(
        [(140, 52), (84, 140), (122, 140), (108, 204), (172, 112), (132, 112), (150, 52)]
    )
    layers = [
        (circle(c, c, 124), ACCENT, 1.0),
        (ring(c, c, 98, 10), (255, 255, 255), 1.0),
        (bolt, (255, 255, 255), 1.0),
    ]
    return size, size, render(size, size, layers)


def background():
    """Soft overlapping circles in the accent colour, faint enough to sit behind text."""
    width, height = 800, 600
    layers = [
        (circle(250, 420, 260), ACCENT, 0.07),
        (circle(470, 500, 210), ACCENT, 0.06),
        (ring(250, 420, 300, 6), ACCENT, 0.10),
        (ring(470, 500, 250, 4), ACCENT, 0.08),
        (circle(120, 300, 60), ACCENT, 0.08),
    ]
    return width, height, render(width, height, layers)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("quorvane_logo.png", logo), ("background.png", background)):
        width, height, pixels = make()
        write_png(os.path.join(OUT, name), width, height, pixels)
        print(os.path.join(OUT, name), width, "x", height)


if __name__ == "__main__":
    main()
