#!/usr/bin/env python3
"""Writes the raw-mode seeds of fuzz_format: one file per format below.

The fuzzer reads its choices from the end of the input (FuzzedDataProvider),
so a raw-mode seed is the format, then eight doubles, the argument text, the
destination size, the "small size" switch and the mode switch.
"""
import os
import struct
import sys

FORMATS = [
    "", "plain text", "%%", "%d|%i|%u", "%n", "%a", "%y", "%5%", "%.3.2d", "%5*d", "%hl5d", "%", "%-5",
    "%I64d", "%Id", "%I32d", "%Iq", "%5Iabc", "%Nd", "%p", "%08p", "%.10p", "%#x %#X %#o %#.0o",
    "%.0d %+.0d", "%+ d % d %+u", "%05d %-05d %05.3d %#08x", "%hhd %hhu %hd", "%lld %jd %zd %td",
    "%.600d", "%s %.3s %05s", "%*d %.*d", "%214748369d", "%214748370d", "%*.*f", "%-*f", "%.400f",
    "%.214748012f|tail", "%lc", "%5ls", "%-+#00000000001f", "%-+#0000000001f", "%600f", "%Lf %qf",
    "%e %E %g %G %F", "%c%C%S%wc%ws", "%hhn", "%10.5ls|%-3lc", "%ZdZ%qd", "%.*s", "%#5.3o",
]
DOUBLES = [3.14159, -0.0, float("inf"), float("nan"), 1e308, 5e-324, 2.5, -123456.789]


def seed(fmt, dest_size, convertible):
    tail = b""
    for d in DOUBLES:
        # Each double is read most significant byte first, from the end.
        tail = struct.pack(">d", d)[::-1] + tail
    # Then the argument text (even: convertible), destSize as 1 + byte % 32
    # with the small switch on, and the mode.
    return fmt.encode() + tail + bytes([0 if convertible else 1, dest_size - 1, 1, 1])


def main(out):
    os.makedirs(out, exist_ok=True)
    for i, fmt in enumerate(FORMATS):
        for size, convertible in ((4, True), (32, i % 2 == 0)):
            with open(os.path.join(out, "raw-%02d-%d" % (i, size)), "wb") as f:
                f.write(seed(fmt, size, convertible))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_format"))
