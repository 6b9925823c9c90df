#!/usr/bin/env python3
"""Synthesises the trainer's five sounds into data/.

Mono, 16-bit, 22050 Hz. Every sound has a short fade-in and fade-out so that
starting or cutting one never clicks. The output is deterministic: running the
script again gives the same bytes.

    python3 scripts/make-sounds.py [output-dir]
"""

import math
import os
import struct
import sys
import wave

RATE = 22050


def samples(seconds):
    return int(round(seconds * RATE))


def envelope(n, fade_in, fade_out):
    """Raised-cosine ramps at both ends, flat in between."""
    a, b = samples(fade_in), samples(fade_out)
    out = []
    for i in range(n):
        g = 1.0
        if i < a:
            g = 0.5 - 0.5 * math.cos(math.pi * i / a)
        if i >= n - b:
            g = min(g, 0.5 - 0.5 * math.cos(math.pi * (n - 1 - i) / b))
        out.append(g)
    return out


def noise(n, seed):
    """A fixed pseudo-random sequence in [-1, 1), independent of Python's random."""
    state = seed & 0xFFFFFFFF
    out = []
    for _ in range(n):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        out.append(state / 2147483648.0 - 1.0)
    return out


def click():
    """A soft key click: a few milliseconds of damped noise over a woody knock."""
    n = samples(0.035)
    hiss = noise(n, 1251)
    lowpassed, y = [], 0.0
    for x in hiss:
        y += 0.35 * (x - y)
        lowpassed.append(y)
    out = []
    for i in range(n):
        t = i / RATE
        knock = math.sin(2 * math.pi * 1150 * t) * math.exp(-t / 0.006)
        rustle = lowpassed[i] * math.exp(-t / 0.004)
        out.append(0.30 * knock + 0.45 * rustle)
    return out, envelope(n, 0.0008, 0.012)


def blip():
    """Erasing: a short sine falling from 520 Hz to 330 Hz."""
    n = samples(0.075)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 520 - (520 - 330) * (i / n)
        phase += 2 * math.pi * f / RATE
        out.append(0.35 * math.sin(phase) * math.exp(-t / 0.05))
    return out, envelope(n, 0.003, 0.02)


def bell(t, base, decay):
    """A struck bell: inharmonic partials, the higher ones dying sooner."""
    partials = ((1.0, 1.0), (2.0, 0.45), (2.76, 0.30), (5.40, 0.12), (8.93, 0.05))
    v = 0.0
    for ratio, gain in partials:
        v += gain * math.sin(2 * math.pi * base * ratio * t) * math.exp(-t * ratio / decay)
    return v / 1.92


def line_bell():
    """End of a line: one clear bell stroke."""
    n = samples(0.45)
    out = [0.45 * bell(i / RATE, 1318.5, 0.22) for i in range(n)]
    return out, envelope(n, 0.002, 0.08)


def buzz():
    """A wrong key: a low, soft, slightly rough tone, not a harsh beep."""
    n = samples(0.18)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for k, gain in ((1, 1.0), (3, 0.33), (5, 0.16), (7, 0.08)):
            v += gain * math.sin(2 * math.pi * 165 * k * t)
        tremolo = 0.8 + 0.2 * math.sin(2 * math.pi * 30 * t)
        out.append(0.30 * v * tremolo)
    return out, envelope(n, 0.012, 0.06)


def chime():
    """End of the training: a rising arpeggio of bells, about a second long."""
    n = samples(1.05)
    notes = ((0.00, 523.25), (0.12, 659.25), (0.24, 783.99), (0.36, 1046.50))
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for start, base in notes:
            if t >= start:
                v += bell(t - start, base, 0.45)
        out.append(0.24 * v)
    return out, envelope(n, 0.002, 0.25)


# In the order of data/sounds.list, which names the files.
SYNTHS = [click, blip, line_bell, buzz, chime]


def sound_names(here):
    with open(os.path.join(here, "..", "data", "sounds.list"), encoding="ascii") as f:
        names = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    if len(names) != len(SYNTHS):
        sys.exit(f"data/sounds.list names {len(names)} sounds, this script makes {len(SYNTHS)}")
    return names


def write(path, signal, gains):
    frames = bytearray()
    for v, g in zip(signal, gains):
        s = max(-1.0, min(1.0, v * g))
        frames += struct.pack("<h", int(round(s * 32767)))
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(bytes(frames))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in zip(sound_names(here), SYNTHS):
        signal, gains = make()
        write(os.path.join(out_dir, name), signal, gains)
        print(f"{name}: {len(signal) / RATE * 1000:.0f} ms")


if __name__ == "__main__":
    main()
