#!/usr/bin/env python3
"""Writes example_cube.raw: a 32 x 24 pixel cube of 16 channels, raw PC
float32 ordered by spectra, with a continuum and an emission line whose
centre moves across the field (a rotating disc seen in H-alpha)."""
import math
import struct

LX, LY, LZ = 32, 24, 16
values = []
for y in range(LY):
    for x in range(LX):
        centre = 7.5 + 3.0 * math.tanh((x - LX / 2) / 6.0)
        peak = 200.0 * math.exp(-((x - LX / 2) ** 2 + (y - LY / 2) ** 2) / 120.0)
        for c in range(LZ):
            values.append(10.0 + peak * math.exp(-((c - centre) ** 2) / 2.0))
with open("example_cube.raw", "wb") as f:
    f.write(struct.pack("<%df" % len(values), *values))
