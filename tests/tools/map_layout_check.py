#!/usr/bin/env python3
"""Lays out maps in a headless browser under each given font and checks, with the browser's own
boxes (getBoundingClientRect), that no two texts overlap, that no count badge overlaps a marker of
another position and that each badge lies inside its panel.

Usage: map_layout_check.py BROWSER WORKDIR MAP.svg... [--font FAMILY]...

Each map is put in a page of 1400 x 900 pixels whose style draws every text in the font; the page
also measures a probe text, so that a font the browser does not have (and replaces) fails the
check instead of passing it with another font.
"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

# The advance of "mmmm" at 100 pixels in each font (from the fonts' own tables).
PROBE = "mmmm"
PROBE_WIDTHS = {"DejaVu Sans": 389.65, "Liberation Sans": 333.20}

SCRIPT = """
const svg = document.querySelector('#map svg');
const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const union = boxes => boxes.reduce((a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]),
                                               Math.max(a[2], b[2]), Math.max(a[3], b[3])]);
const groups = [...svg.querySelectorAll('g.position, g.detail-position')];
const groupOf = e => groups.indexOf(e.closest('g.position, g.detail-position'));
const texts = [...svg.querySelectorAll('text')].filter(t => t.getBBox().width > 0).map(t => ({
  text: [...t.childNodes].filter(n => n.nodeType === 3).map(n => n.data).join(''),
  badge: t.classList.contains('stack-count'), group: groupOf(t), box: box(t)}));
// A marker's marks: its shapes, halo and course arrow, not the line from where it was.
const markers = [...svg.querySelectorAll('g.marker, g.detail-marker')].map(m => ({
  group: groupOf(m), element: m.dataset.class + '/' + (m.dataset.element || m.dataset.sourceElement),
  box: union([...m.children].filter(c => !c.classList.contains('moved')).map(box))}));
const panels = [...svg.querySelectorAll('g.axes > rect')].map(box);
const probe = document.createElementNS('http://www.w3.org/2000/svg', 'text');
probe.setAttribute('font-size', '100');
probe.textContent = PROBE_TEXT;
svg.appendChild(probe);
const probeWidth = probe.getBBox().width;
probe.remove();
document.getElementById('layout').textContent =
    JSON.stringify({texts, markers, panels, probeWidth});
"""


def fail(message):
    sys.exit("FAIL: " + message)


def overlap(a, b):
    """The overlap of two boxes, in pixels each way, when both are positive."""
    width = min(a[2], b[2]) - max(a[0], b[0])
    height = min(a[3], b[3]) - max(a[1], b[1])
    return (width, height) if width > 0.01 and height > 0.01 else None


def layout(browser, work, svg_path, font):
    with open(svg_path, encoding="utf-8") as f:
        svg = re.sub(r"^<\?xml[^>]*\?>\s*", "", f.read())
    page = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
            "html, body { margin: 0; } #map { width: 1400px; height: 900px; }"
            "#map svg, #map svg * { font-family: \"%s\" !important; }"
            "</style></head><body><div id=\"map\">%s</div><pre id=\"layout\"></pre>"
            "<script>%s</script></body></html>"
            % (font, svg, SCRIPT.replace("PROBE_TEXT", json.dumps(PROBE))))
    name = os.path.join(work, "%s-%s.html" % (os.path.basename(svg_path), font.replace(" ", "-")))
    with open(name, "w", encoding="utf-8") as f:
        f.write(page)
    profile = tempfile.mkdtemp(dir=work)
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "--hide-scrollbars", "--window-size=1400,900",
             "--dump-dom"]
    if os.getuid() == 0:
        flags.append("--no-sandbox")
    try:
        r = subprocess.run([browser] + flags + ["file://" + os.path.abspath(name)],
                           capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        fail("the browser did not lay out %s" % name)
    m = re.search(r'<pre id="layout">(.*?)</pre>', r.stdout.decode("utf-8", "replace"), re.S)
    if r.returncode != 0 or m is None or not m.group(1):
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
        fail("the browser did not lay out %s" % name)
    return json.loads(html.unescape(m.group(1)))


def check(svg_path, font, found):
    what = "%s in %s" % (os.path.basename(svg_path), font)
    if abs(found["probeWidth"] - PROBE_WIDTHS[font]) > 1:
        fail("%s: the probe is %.2f wide, not %.2f: the browser has no %s" % (
            what, found["probeWidth"], PROBE_WIDTHS[font], font))
    texts = found["texts"]
    problems = []
    for i, a in enumerate(texts):
        for b in texts[i + 1:]:
            o = overlap(a["box"], b["box"])
            if o:
                problems.append("%r and %r overlap by %.1f x %.1f" % (a["text"], b["text"], *o))
    badges = [t for t in texts if t["badge"]]
    for badge in badges:
        for m in found["markers"]:
            o = overlap(badge["box"], m["box"])
            if m["group"] != badge["group"] and o:
                problems.append("badge %r overlaps the marker of element %s by %.1f x %.1f" % (
                    badge["text"], m["element"], *o))
        if not any(p[0] <= badge["box"][0] and badge["box"][2] <= p[2] and
                   p[1] <= badge["box"][1] and badge["box"][3] <= p[3] for p in found["panels"]):
            problems.append("badge %r lies outside its panel" % badge["text"])
    if problems:
        fail("%s: %s" % (what, "; ".join(problems[:10])))
    print("%s: %d texts apart, %d badges clear of %d markers" % (
        what, len(texts), len(badges), len(found["markers"])))


def main():
    args = sys.argv[1:]
    fonts = [args[i + 1] for i, a in enumerate(args) if a == "--font"]
    maps = [a for i, a in enumerate(args) if a != "--font" and (i == 0 or args[i - 1] != "--font")]
    if len(maps) < 3 or not fonts:
        fail("usage: map_layout_check.py BROWSER WORKDIR MAP.svg... --font FAMILY...")
    browser, work = maps[0], maps[1]
    for svg_path in maps[2:]:
        for font in fonts:
            check(svg_path, font, layout(browser, work, svg_path, font))


if __name__ == "__main__":
    main()
