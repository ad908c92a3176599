#!/usr/bin/env bash
# Makes the PNG fixtures of the texture tests in tests/data/png/: the PNG
# variants a decoder must handle, written by ImageMagick from exact pixels, and
# headers no encoder writes (a width or height of 0, 100000 x 100000), patched
# into a good file with their CRC set right. The tests read the committed files
# and need neither ImageMagick nor Python.
#
# Every picture is drawn by pattern() below, with (0, 0) the top-left pixel; the
# unit tests compute the same pattern to check every decoded pixel.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/data/png
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pam KIND WIDTH HEIGHT > file: the pattern as a PAM image of that kind.
pam() {
    python3 - "$@" <<'EOF'
import sys

kind, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

def pattern(x, y):
    r, g, b = 20 + 19 * x, 240 - 23 * y, (7 * x * y + 5) % 256
    alpha = 255 - 13 * x - 9 * y
    if kind == "rgb":
        return (r, g, b)
    if kind == "rgba":
        return (r, g, b, alpha)
    if kind == "grey_alpha":
        return ((20 + 19 * x + 23 * y) % 256, alpha)
    # rgba_binary: every third pixel fully transparent, and white there, as
    # ImageMagick keeps a palette's transparent entry.
    return (255, 255, 255, 0) if (x + y) % 3 == 0 else (r, g, b, 255)

tuple_type = {"rgb": "RGB", "rgba": "RGB_ALPHA", "grey_alpha": "GRAYSCALE_ALPHA",
              "rgba_binary": "RGB_ALPHA"}[kind]
depth = len(pattern(0, 0))
pixels = bytes(v for y in range(height) for x in range(width) for v in pattern(x, y))
header = (f"P7\nWIDTH {width}\nHEIGHT {height}\nDEPTH {depth}\nMAXVAL 255\n"
          f"TUPLTYPE {tuple_type}\nENDHDR\n")
sys.stdout.buffer.write(header.encode() + pixels)
EOF
}

# png NAME KIND WIDTH HEIGHT FORMAT [convert options...]: one fixture.
png() {
    local name=$1 kind=$2 width=$3 height=$4 format=$5
    shift 5
    pam "$kind" "$width" "$height" >"$work/$name.pam"
    convert "$work/$name.pam" -strip "$@" "$format:$out/$name.png"
}

png rgb_odd_width rgb 5 7 PNG24 # rows of 15 bytes
png rgba rgba 5 7 PNG32
png rgb16 rgb 5 7 PNG48
png rgba16 rgba 5 7 PNG64
png palette rgb 5 7 PNG8
png palette_alpha rgba_binary 5 7 PNG8
png grey_alpha grey_alpha 5 7 PNG -define png:color-type=4
png rgb_colour_key rgba 5 7 PNG24 # ImageMagick adds a tRNS colour key
png interlaced rgba 11 9 PNG32 -interlace PNG
png one_pixel rgba 1 1 PNG32

# Declared sizes patched into a good file: IHDR is the first chunk, its width
# and height at bytes 16 and 20, its CRC at 29.
python3 - "$out" <<'EOF'
import struct, sys, zlib

out = sys.argv[1]
good = open(f"{out}/rgb_odd_width.png", "rb").read()
for name, width, height in [("zero_width", 0, 7), ("zero_height", 5, 0),
                            ("huge", 100000, 100000)]:
    ihdr = good[12:16] + struct.pack(">II", width, height) + good[24:29]
    patched = good[:12] + ihdr + struct.pack(">I", zlib.crc32(ihdr)) + good[33:]
    open(f"{out}/{name}.png", "wb").write(patched)
EOF

# The bytes each file must be: a different ImageMagick could choose another
# encoding, which the tests would not notice.
python3 - "$out" <<'EOF'
import struct, sys

expected = {
    "rgb_odd_width": (5, 7, 8, 2, 0, False), "rgba": (5, 7, 8, 6, 0, False),
    "rgb16": (5, 7, 16, 2, 0, False), "rgba16": (5, 7, 16, 6, 0, False),
    "palette": (5, 7, 8, 3, 0, False), "palette_alpha": (5, 7, 8, 3, 0, True),
    "grey_alpha": (5, 7, 8, 4, 0, False), "rgb_colour_key": (5, 7, 8, 2, 0, True),
    "interlaced": (11, 9, 8, 6, 1, False), "one_pixel": (1, 1, 8, 6, 0, False),
}
for name, (width, height, depth, colour, interlace, trns) in expected.items():
    data = open(f"{sys.argv[1]}/{name}.png", "rb").read()
    got = struct.unpack(">IIBBBBB", data[16:29])
    want = (width, height, depth, colour, 0, 0, interlace)
    if got != want or (b"tRNS" in data) != trns:
        sys.exit(f"{name}.png: IHDR {got}, tRNS {b'tRNS' in data}; wanted {want}, tRNS {trns}")
EOF
echo "PNG fixtures written to $out"
