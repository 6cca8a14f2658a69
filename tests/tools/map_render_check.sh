#!/usr/bin/env bash
# Renders the example scenery's map and the demo's comparison (the example against the demo's
# created file) in a headless browser in a 1400 x 900 window, and checks that each picture fits
# the window and that the changed elements of the comparison show their new colours. Then lays
# out these maps, and with VEK_MAP_FIXTURES two crowded ones, in DejaVu Sans and in Liberation
# Sans and checks that no texts overlap, nor a count badge and another position's marker
# (map_layout_check.py). Installs Debian's chromium when it is missing.
#
#   map_render_check.sh VEK VEK_MAP VEK_EXAMPLE WORKDIR [PICTURE_DIR [VEK_MAP_FIXTURES]]
#
# With PICTURE_DIR (made when missing; "" for none) the screenshots are also copied there as
# example-map.png and demo-compare.png (the pictures in docs/ are made this way).
set -euo pipefail
if [ $# -lt 4 ] || [ $# -gt 6 ]; then
  echo "usage: $0 VEK VEK_MAP VEK_EXAMPLE WORKDIR [PICTURE_DIR [VEK_MAP_FIXTURES]]" >&2
  exit 2
fi
vek=$(realpath "$1")
vek_map=$(realpath "$2")
vek_example=$(realpath "$3")
work=$4
pictures=${5:+$(realpath -m "$5")}
fixtures=${6:+$(realpath "$6")}
here=$(realpath "$(dirname "$0")")
# Made before the checks, so that a directory that cannot be made fails before them, not after.
if [ -n "$pictures" ]; then mkdir -p "$pictures"; fi
demo=$here/../../examples/DEMO.DAT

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
cp "$demo" DEMO.DAT
"$vek" DEMO </dev/null >demo.log
"$vek_map" EXAMPLE.SCN EXAMPLE.svg >/dev/null
"$vek_map" DEMO.SCN DEMO.svg >/dev/null
"$vek_map" --compare EXAMPLE.SCN DEMO.SCN DEMO-compare.svg >/dev/null
maps=(EXAMPLE.svg DEMO-compare.svg)
if [ -n "$fixtures" ]; then
  "$fixtures" .
  "$vek_map" CROWDED.SCN CROWDED.svg >/dev/null
  # A title longer than the room beside the summary.
  long=STACKS-WITH-A-NAME-FAR-LONGER-THAN-THE-ROOM-THAT-THE-SUMMARY-LEAVES-WWWWWWWWWWWWWWWWWWWWWWW.SCN
  cp STACKS.SCN "$long"
  "$vek_map" "$long" STACKS.svg >/dev/null
  maps+=(CROWDED.svg STACKS.svg)
else
  echo "crowded maps: not laid out (no VEK_MAP_FIXTURES given)"
fi

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
render() {
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
               --disable-component-update --disable-sync "--user-data-dir=$profile" --hide-scrollbars
               --window-size=1400,900 --screenshot="$PWD/$2")
  if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
  timeout 120 "$browser" "${flags[@]}" "file://$PWD/$1" >browser.log 2>&1 || {
    cat browser.log >&2
    echo "FAIL: the browser did not render $1" >&2
    exit 1
  }
}
render EXAMPLE.svg EXAMPLE.png
render DEMO-compare.svg DEMO-compare.png

python3 - <<'PY'
"""Decodes the screenshots (8-bit RGB or RGBA PNG, no interlace) and checks them."""
import re, struct, sys, zlib
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    sys.exit("FAIL: " + message)


def decode(name):
    data = open(name, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG" % name)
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
        fail("unexpected PNG form %s" % (header,))
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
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
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def window_transform(svg, width, height):
    """The view box's scale and offset in a window of the screenshot's size."""
    _, _, vw, vh = (float(v) for v in svg.get("viewBox").split())
    if svg.get("width") != "100%" or svg.get("height") != "100%":
        fail("the picture does not take the window's size")
    scale = min(width / vw, height / vh)
    return scale, (width - vw * scale) / 2, (height - vh * scale) / 2, vh


def check_fits(name, svg):
    width, height, rows = decode(name)
    if (width, height) != (1400, 900):
        fail("%s: %dx%d screenshot" % (name, width, height))
    scale, ox, oy, vh = window_transform(svg, width, height)
    # The legend's last rows (the totals) lie in the bottom tenth of the picture: text there
    # shows that nothing was cut off.
    bottom = [rows[y][x] for y in range(int(oy + vh * 0.9 * scale), height) for x in range(width)]
    if not any(max(p) < 120 for p in bottom):
        fail("%s: nothing drawn at the bottom of the window" % name)
    colours = {p for row in rows[::3] for p in row[::3]}
    if len(colours) < 2:
        fail("%s is blank" % name)
    print("%s: %dx%d pixels, %d colours, drawn at %.2f" % (name, width, height, len(colours),
                                                           scale))
    return rows, scale, ox, oy


def translation(g):
    m = re.match(r"translate\(([-0-9.]+) ([-0-9.]+)\)", g.get("transform", ""))
    return float(m.group(1)), float(m.group(2))


example = ET.parse("EXAMPLE.svg").getroot()
check_fits("EXAMPLE.png", example)

compared = ET.parse("DEMO-compare.svg").getroot()
rows, scale, ox, oy = check_fits("DEMO-compare.png", compared)


def shape_fill(marker):
    shape = next(c for c in marker if c.tag in (SVG + "circle", SVG + "rect", SVG + "polygon"))
    return shape.get("fill")


# The new colour of each element is the one the created file's own map gives it.
created = {(m.get("data-class"), m.get("data-element")): shape_fill(m)
           for m in ET.parse("DEMO.svg").getroot().iter(SVG + "g") if m.get("class") == "marker"}
# Each changed element's own shape where no later mark covers its centre; marks of both
# panels, in drawing order.
marks = [g for g in compared.iter(SVG + "g") if g.get("class") in ("marker", "detail-marker")]
checked, wrong = 0, []
for i, m in enumerate(marks):
    if m.get("data-change") != "changed":
        continue
    fill = created[(m.get("data-class"), m.get("data-element"))]
    if fill == "none":
        continue
    x, y = translation(m)
    later = [translation(n) for n in marks[i + 1:] if n.get("class") == m.get("class")]
    if any(abs(lx - x) < 18 and abs(ly - y) < 18 for lx, ly in later):
        continue
    want = tuple(int(fill[k:k + 2], 16) for k in (1, 3, 5))
    got = rows[int(round(oy + y * scale))][int(round(ox + x * scale))]
    checked += 1
    if max(abs(a - b) for a, b in zip(got, want)) > 10:
        wrong.append("class %s element %s: %s, not %s" % (m.get("data-class"),
                                                          m.get("data-element"), got, want))
if wrong:
    fail("changed elements not in their new colours: " + "; ".join(wrong))
if checked < 3:
    fail("only %d changed elements could be looked at" % checked)
print("demo comparison: %d changed elements show their new colours" % checked)
PY

python3 "$here/map_layout_check.py" "$browser" "$PWD" "${maps[@]}" \
  --font "DejaVu Sans" --font "Liberation Sans"

if [ -n "$pictures" ]; then
  cp EXAMPLE.png "$pictures/example-map.png"
  cp DEMO-compare.png "$pictures/demo-compare.png"
fi
