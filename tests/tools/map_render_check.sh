#!/usr/bin/env bash
# Renders the example scenery's map in a headless browser and checks that the picture is not
# blank. Installs Debian's chromium when it is missing.
#
#   map_render_check.sh VEK_MAP VEK_EXAMPLE WORKDIR [PICTURE.png]
#
# With PICTURE.png the screenshot is also copied there (docs/example-map.png is made this way).
set -euo pipefail
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 VEK_MAP VEK_EXAMPLE WORKDIR [PICTURE.png]" >&2
  exit 2
fi
vek_map=$(realpath "$1")
vek_example=$(realpath "$2")
work=$3
picture=${4:+$(realpath -m "$4")}

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "chromium is missing; install it with: apt-get install -y chromium" >&2
    exit 1
  fi
  apt-get install -y chromium >/dev/null || { apt-get update >/dev/null && apt-get install -y chromium >/dev/null; }
  browser=$(command -v chromium)
fi

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$vek_example" .
"$vek_map" EXAMPLE.SCN EXAMPLE.svg >/dev/null

# The picture's size from the map itself.
read -r width height < <(python3 -c '
import re, sys
head = open("EXAMPLE.svg").read(2000)
w = re.search(r"<svg[^>]* width=\"([0-9.]+)\"", head).group(1)
h = re.search(r"<svg[^>]* height=\"([0-9.]+)\"", head).group(1)
print(int(float(w)), int(float(h)))')

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync "--user-data-dir=$profile" --hide-scrollbars
       "--window-size=$width,$height" --screenshot="$PWD/EXAMPLE.png")
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
timeout 120 "$browser" "${flags[@]}" "file://$PWD/EXAMPLE.svg" >browser.log 2>&1 || {
  cat browser.log >&2
  echo "FAIL: the browser did not render the map" >&2
  exit 1
}

python3 - EXAMPLE.png <<'PY'
"""Decodes the PNG (8-bit RGB or RGBA, no interlace) and counts its colours."""
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("FAIL: not a PNG")
pos, idat, header = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        header = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
width, height, depth, colour_type, _, _, interlace = header
if depth != 8 or colour_type not in (2, 6) or interlace:
    sys.exit("FAIL: unexpected PNG form %s" % (header,))
channels = 3 if colour_type == 2 else 4
raw = zlib.decompress(idat)
stride = width * channels
rows, previous, colours = [], bytearray(stride), set()
for y in range(height):
    kind = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b = previous[i]
        c = previous[i - channels] if i >= channels else 0
        if kind == 1:
            line[i] = (line[i] + a) & 255
        elif kind == 2:
            line[i] = (line[i] + b) & 255
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    for x in range(0, stride, channels * 3):
        colours.add(bytes(line[x:x + 3]))
    previous = line
if len(colours) < 2:
    sys.exit("FAIL: the rendered map is blank (%d colour)" % len(colours))
print("rendered map: %dx%d pixels, %d colours" % (width, height, len(colours)))
PY

if [ -n "$picture" ]; then cp EXAMPLE.png "$picture"; fi
