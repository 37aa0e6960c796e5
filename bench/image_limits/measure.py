#!/usr/bin/env python3
"""What refusing a hostile image and reading a page at the size cap cost.

Makes the files in a private temporary folder, runs `quillmark ocr` on each under
/usr/bin/time -v and prints a table of exit status, wall time and peak memory.
Usage: bench/image_limits/measure.py [path/to/quillmark]
"""
import os
import struct
import subprocess
import sys
import tempfile


def gif(width, height, data_bytes):
    """A GIF whose screen and only frame claim width x height, followed by about
    data_bytes of LZW sub-blocks (repeated clear codes: valid, decodes to nothing)."""
    head = b"GIF89a" + struct.pack("<HH", width, height) + b"\x80\x00\x00"
    head += b"\x00\x00\x00\xff\xff\xff"
    head += b"\x2c" + struct.pack("<HHHH", 0, 0, width, height) + b"\x00" + b"\x02"
    blocks = b""
    left = data_bytes
    while left > 0:
        n = min(255, left)
        blocks += bytes([n]) + b"\x44" * n
        left -= n
    return head + blocks + b"\x00\x3b"


def bmp_at_cap(side):
    row = (side * 3 + 3) // 4 * 4
    header = b"BM" + struct.pack("<IHHI", 54 + row * side, 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, row * side, 2835, 2835, 0, 0)
    return header, row, side


def measure(tool, path):
    result = subprocess.run(["/usr/bin/time", "-v", tool, "ocr", path, "-o", os.devnull],
                            capture_output=True, text=True)
    seconds, peak = None, None
    for line in result.stderr.splitlines():
        line = line.strip()
        if line.startswith("Elapsed (wall clock) time"):
            clock = line.rsplit(" ", 1)[1].split(":")
            seconds = sum(float(v) * 60 ** i for i, v in enumerate(reversed(clock)))
        if line.startswith("Maximum resident set size"):
            peak = int(line.rsplit(" ", 1)[1]) / 1024
    return result.returncode, seconds, peak


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else "build/cli/quillmark"
    with tempfile.TemporaryDirectory() as folder:
        files = []
        small = os.path.join(folder, "claims-35889x43407.gif")
        with open(small, "wb") as f:
            f.write(gif(35889, 43407, 158))
        files.append(small)
        large = os.path.join(folder, "32000x40000.gif")
        with open(large, "wb") as f:
            f.write(gif(32000, 40000, 865 * 1020))
        files.append(large)
        page = os.path.join(folder, "8192x8192-24bit.bmp")
        header, row, side = bmp_at_cap(8192)
        with open(page, "wb") as f:
            f.write(header)
            white = b"\xff" * row
            for _ in range(side):
                f.write(white)
        files.append(page)

        print(f"| file | bytes | exit | seconds | peak MB |")
        print(f"|---|---:|---:|---:|---:|")
        for path in files:
            code, seconds, peak = measure(tool, path)
            print(f"| {os.path.basename(path)} | {os.path.getsize(path)} | {code} | "
                  f"{seconds:.2f} | {peak:.0f} |")


if __name__ == "__main__":
    main()
