#!/usr/bin/env python3
"""Writes the desk's tones into src/platform/sounds: a short high one for a presence
registered, a longer low double one for a failure, two short ones for a reading queued. 16-bit mono PCM at 22050 Hz."""
import math, struct, sys, wave
from pathlib import Path

RATE = 22050

def tone(parts, path):
    frames = bytearray()
    for freq, ms, level in parts:
        n = RATE * ms // 1000
        ramp = RATE * 8 // 1000  # 8 ms in and out, so that no click is heard
        for i in range(n):
            env = min(1.0, i / ramp, (n - 1 - i) / ramp) if freq else 0.0
            v = level * env * math.sin(2 * math.pi * freq * i / RATE)
            frames += struct.pack('<h', int(v * 32767))
    with wave.open(str(path), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))

out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / 'src/platform/sounds')
tone([(1320, 120, 0.5)], out / 'registrata.wav')
tone([(330, 250, 0.6), (0, 80, 0), (262, 400, 0.6)], out / 'errore.wav')
tone([(880, 90, 0.5), (0, 70, 0), (880, 90, 0.5)], out / 'attesa.wav')
