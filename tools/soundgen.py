#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/ (16-bit PCM mono,
44100 Hz). Output is the same on every run."""
import math
import os
import random
import struct
import wave

RATE = 44100
PEAK = 10 ** (-3 / 20)  # -3 dBFS leaves headroom when sounds overlap
OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets", "sounds")


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def add_tone(buf, start, freq, length, decay, level, harmonics=((1, 1.0),)):
    """Adds a decaying tone; harmonics are (multiple, relative level) pairs."""
    s0 = int(start * RATE)
    for i in range(int(length * RATE)):
        if s0 + i >= len(buf):
            break
        t = i / RATE
        env = math.exp(-t / decay) * min(1.0, t / 0.002)
        v = sum(a * math.sin(2 * math.pi * freq * m * t) for m, a in harmonics)
        buf[s0 + i] += level * env * v


def add_noise(buf, start, length, decay, level, seed, smooth=0.5):
    """Adds a decaying burst of one-pole low-passed noise."""
    rng = random.Random(seed)
    s0 = int(start * RATE)
    y = 0.0
    for i in range(int(length * RATE)):
        if s0 + i >= len(buf):
            break
        y += (rng.uniform(-1, 1) - y) * smooth
        buf[s0 + i] += level * math.exp(-i / RATE / decay) * y


def finish(buf, fade_in, fade_out):
    """Fades both ends to silence so playback never clicks, then sets the peak."""
    n_in, n_out = max(1, int(fade_in * RATE)), max(1, int(fade_out * RATE))
    for i in range(min(n_in, len(buf))):
        buf[i] *= i / n_in
    for i in range(min(n_out, len(buf))):
        buf[-1 - i] *= i / n_out
    peak = max(abs(v) for v in buf) or 1.0
    return [v * PEAK / peak for v in buf]


def save(name, buf):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(v * 32767))) for v in buf))


def button():
    buf = silence(0.06)
    add_tone(buf, 0, 1500, 0.06, 0.009, 0.7, ((1, 1.0), (2.01, 0.25)))
    add_tone(buf, 0, 420, 0.06, 0.014, 0.35)
    add_noise(buf, 0, 0.01, 0.002, 0.25, seed=1, smooth=0.35)
    return finish(buf, 0.0008, 0.01)


def info():
    buf = silence(0.25)
    bell = ((1, 1.0), (2, 0.28), (3.01, 0.08))
    add_tone(buf, 0.0, 1046.5, 0.25, 0.09, 0.5, bell)
    add_tone(buf, 0.085, 1568.0, 0.165, 0.07, 0.5, bell)
    return finish(buf, 0.002, 0.03)


def roll():
    buf = silence(0.035)
    add_tone(buf, 0, 2900, 0.035, 0.0035, 0.6, ((1, 1.0), (1.5, 0.4)))
    add_tone(buf, 0, 900, 0.035, 0.005, 0.35)
    add_noise(buf, 0, 0.004, 0.001, 0.3, seed=2, smooth=0.6)
    return finish(buf, 0.0003, 0.008)


def open_case():
    buf = silence(0.9)
    bright = ((1, 1.0), (2, 0.35), (3, 0.18), (4, 0.08))
    for k, f in enumerate((523.25, 659.25, 783.99, 1046.5)):
        add_tone(buf, k * 0.085, f, 0.9 - k * 0.085, 0.16, 0.3, bright)
    for f in (1046.5, 1318.5, 1568.0):
        add_tone(buf, 0.34, f, 0.56, 0.22, 0.22, bright)
    for k in range(6):
        add_tone(buf, 0.36 + k * 0.05, 2093.0 * (1 + 0.25 * (k % 3)), 0.2, 0.04, 0.06)
    return finish(buf, 0.003, 0.12)


def drop_red():
    """A red drop: a low hit under a bold minor stab that rings out."""
    buf = silence(1.2)
    add_tone(buf, 0, 82.4, 0.5, 0.12, 0.9, ((1, 1.0), (2, 0.3)))
    add_noise(buf, 0, 0.25, 0.06, 0.35, seed=3, smooth=0.2)
    brass = ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.08))
    for f in (220.0, 261.63, 329.63, 440.0):
        add_tone(buf, 0.04, f, 1.16, 0.35, 0.22, brass)
    for k, f in enumerate((659.25, 880.0)):
        add_tone(buf, 0.28 + k * 0.12, f, 0.8, 0.25, 0.18, brass)
    return finish(buf, 0.002, 0.2)


def drop_gold():
    """A gold drop: a rising run into a wide major chord with a glitter of bells."""
    buf = silence(1.6)
    bright = ((1, 1.0), (2, 0.4), (3, 0.2), (4, 0.1))
    for k, f in enumerate((392.0, 493.88, 587.33, 783.99, 987.77, 1174.66)):
        add_tone(buf, k * 0.06, f, 0.5, 0.12, 0.2, bright)
    for f in (196.0, 392.0, 493.88, 587.33, 783.99):
        add_tone(buf, 0.36, f, 1.24, 0.5, 0.2, bright)
    bell = ((1, 1.0), (2.76, 0.3), (5.4, 0.1))
    for k in range(10):
        add_tone(buf, 0.4 + k * 0.08, 2349.3 * (1 + 0.125 * (k % 4)), 0.35, 0.07, 0.07, bell)
    return finish(buf, 0.002, 0.3)


def main():
    save("ButtonSound.wav", button())
    save("Info.wav", info())
    save("Roll.wav", roll())
    save("OpenCase.wav", open_case())
    save("DropRed.wav", drop_red())
    save("DropGold.wav", drop_gold())


if __name__ == "__main__":
    main()
