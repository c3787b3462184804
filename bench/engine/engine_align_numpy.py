#!/usr/bin/python3
"""Cross-correlates the envelopes written by engine_align with numpy's FFT, the same
circular correlation of length 2^20 that the aligner's coarse stage computes."""
import os
import sys
import time

import numpy as np

path = os.environ.get("CV_ALIGN_ENVELOPES", "/tmp/cv-align-envelopes.f32")
data = np.fromfile(path, dtype=np.float32)
n = data.size // 2
a, b = data[:n], data[n:]
size = 1 << int(np.ceil(np.log2(2 * n)))
runs = []
for _ in range(5):
    start = time.perf_counter()
    r = np.fft.irfft(np.conj(np.fft.rfft(a, size)) * np.fft.rfft(b, size), size)
    lag = int(np.argmax(r))
    runs.append(time.perf_counter() - start)
print(f"numpy coarse correlation: {min(runs) * 1000:.1f} ms (best of 5), peak lag {lag}")
sys.exit(0)
