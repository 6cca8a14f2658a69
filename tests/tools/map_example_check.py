#!/usr/bin/env python3
"""Checks vek-map on the example scenery against the report and an independent reading.

Usage: map_example_check.py VEK VEK_MAP VEK_EXAMPLE WORKDIR

Runs the example generator, lets vek report the scenery and vek-map draw it, then checks that
the map is well-formed XML with exactly one marker per element, each at the position this script
reads from the scenery file itself, with the report's class counts, one course arrow per ILS,
the centre mark at the header's centre, and the elements of one position in one group. Also
checks --help, --version, "-" as output, a comparison of the scenery with itself, a private
full device as output, a file size limit, and the failures.
"""
import os
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True)


def coordinate(data, offset):
    (v,) = struct.unpack_from("<i", data, offset)
    return v / 65536 + 16384


def read_scenery(data):
    """The elements of a scenery file: (class, number, east, north, ils course or None)."""
    east_north = {1: (12, 16), 2: (11, 19), 3: (11, 19), 4: (11, 19), 5: (11, 19),
                  6: (24, 32), 7: (17, 25), 8: (17, 25), 9: (19, 27)}
    elements = []
    for cls in range(1, 10):
        (pos,) = struct.unpack_from("<H", data, 6 + 2 * cls)
        number = 0
        while data[pos] != 0x79:
            assert data[pos] == 0x3E, "unexpected record start"
            (length,) = struct.unpack_from("<h", data, pos + 1)
            record = data[pos:pos + length] + bytes(64)
            number += 1
            altered = record[23:26] == b"\x0b\x05\x00"
            e_off, n_off = east_north[cls]
            east, north = coordinate(record, e_off), coordinate(record, n_off)
            if altered and cls == 1:
                north = struct.unpack_from("<h", record, 3)[0] + 16384
                east = struct.unpack_from("<h", record, 5)[0] + 16384
            elif altered and cls == 8:
                east, north = coordinate(record, 11), coordinate(record, 19)
            course = None
            if cls == 1 and length == 24 and record[9] == 0x4F:
                course = (struct.unpack_from("<h", record, 20)[0] / 3) % 360
            elements.append((cls, number, east, north, course))
            pos += length
    return elements


def report_counts(report):
    counts = {}
    total = None
    for line in report.split("\r\n"):
        if line.startswith(" Object class: "):
            label = line[len(" Object class: "):len(" Object class: ") + 12]
            cls = int(label[label.index("[") + 1:label.index("]")])
            counts[cls] = int(line.split("total:")[1])
        elif line.strip().startswith("Total:"):
            total = int(line.split("Total:")[1])
    return counts, total


def main():
    if len(sys.argv) != 5:
        fail("usage: map_example_check.py VEK VEK_MAP VEK_EXAMPLE WORKDIR")
    vek, vek_map, vek_example, work = (os.path.abspath(a) for a in sys.argv[1:])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if run([vek_example, work], work).returncode != 0:
        fail("the example generator failed")

    with open(os.path.join(work, "CHECK.DAT"), "wb") as f:
        f.write(b"input\r\nEXAMPLE.SCN\r\noutput\r\nCHECK.SCN\r\nreport\r\nEND\r\n")
    r = run([vek, "CHECK"], work)
    if r.returncode != 0:
        fail("vek could not report the example: " + r.stdout.decode(errors="replace"))
    with open(os.path.join(work, "CHECK.RPT"), "rb") as f:
        counts, total = report_counts(f.read().decode("latin-1"))

    r = run([vek_map, "EXAMPLE.SCN"], work)
    if r.returncode != 0:
        fail("vek-map failed: " + r.stderr.decode(errors="replace"))
    expected_line = " Created map: EXAMPLE.svg (%d elements)\n" % total
    if r.stdout.decode() != expected_line:
        fail("vek-map said %r" % r.stdout.decode())

    with open(os.path.join(work, "EXAMPLE.SCN"), "rb") as f:
        scenery = f.read()
    elements = read_scenery(scenery)
    if len(elements) != total:
        fail("the report counts %d elements, the file holds %d" % (total, len(elements)))

    try:
        root = ET.parse(os.path.join(work, "EXAMPLE.svg")).getroot()
    except ET.ParseError as e:
        fail("the map is not well-formed XML: %s" % e)
    if root.tag != SVG + "svg":
        fail("the root element is %s" % root.tag)

    markers = [g for g in root.iter(SVG + "g") if g.get("class") == "marker"]
    drawn = {}
    for m in markers:
        key = (int(m.get("data-class")), int(m.get("data-element")))
        if key in drawn:
            fail("element %s drawn twice" % (key,))
        drawn[key] = m
    if len(markers) != total:
        fail("%d markers for %d elements" % (len(markers), total))
    for cls in range(1, 10):
        n = sum(1 for k in drawn if k[0] == cls)
        if n != counts.get(cls):
            fail("class %d: %d markers, the report counts %s" % (cls, n, counts.get(cls)))

    ils = 0
    for cls, number, east, north, course in elements:
        m = drawn.get((cls, number))
        if m is None:
            fail("no marker for element %d of class %d" % (number, cls))
        if abs(float(m.get("data-east")) - east) > 5e-5 or \
                abs(float(m.get("data-north")) - north) > 5e-5:
            fail("element %d of class %d drawn at %s/%s, not %f/%f" % (
                number, cls, m.get("data-east"), m.get("data-north"), east, north))
        arrows = [g for g in m.iter(SVG + "g") if g.get("class") == "ils-course"]
        if (course is None) != (len(arrows) == 0) or len(arrows) > 1:
            fail("element %d of class %d: %d course arrows" % (number, cls, len(arrows)))
        if arrows:
            ils += 1
            if abs(float(arrows[0].get("data-course")) - course) > 0.006:
                fail("ILS %d: course %s, not %f" % (number, arrows[0].get("data-course"), course))
    if ils == 0:
        fail("the example holds no ILS")

    for row in (g for g in root.iter(SVG + "g") if g.get("class") == "legend-class"):
        if int(row.get("data-count")) != counts[int(row.get("data-class"))]:
            fail("legend count of class %s" % row.get("data-class"))
    # Elements at one position share one group, whose count is the number of its markers.
    places = set()
    grouped = 0
    for group in (g for g in root.iter(SVG + "g") if g.get("class") == "position"):
        inside = [m for m in group if m.get("class") == "marker"]
        places.add({(m.get("data-east"), m.get("data-north")) for m in inside}.pop())
        if len({(m.get("data-east"), m.get("data-north")) for m in inside}) != 1 or \
                int(group.get("data-count")) != len(inside):
            fail("a position group holds %d markers at several places" % len(inside))
        grouped += len(inside)
    if grouped != total or len(places) != len({(e[2], e[3]) for e in elements}):
        fail("%d of %d markers in %d position groups" % (grouped, total, len(places)))
    if root.get("width") != "100%" or root.get("height") != "100%" or not root.get("viewBox"):
        fail("the map does not scale to its window")

    centres = [g for g in root.iter(SVG + "g") if g.get("class") == "centre"]
    if len(centres) != 1 or \
            abs(float(centres[0].get("data-east")) - coordinate(scenery, 26)) > 5e-5 or \
            abs(float(centres[0].get("data-north")) - coordinate(scenery, 30)) > 5e-5:
        fail("the centre mark is not at the header's centre")

    # The options and failures of the command lines.
    r = run([vek, "--help"], work)
    lines = r.stdout.decode().split("\n")
    if r.returncode != 0 or lines[-1] != "" or len(lines) - 1 > 40 or \
            max(len(l) for l in lines) > 80:
        fail("vek --help: status %d, %d lines" % (r.returncode, len(lines) - 1))
    licence = ("Copyright (c) 2026 The VEK authors\n"
               "Free software under the MIT License (see LICENSE); there is NO WARRANTY.\n")
    r = run([vek, "--version"], work)
    if r.returncode != 0 or r.stdout.decode() != "vek (VEK) 02\n" + licence:
        fail("vek --version: %r" % r.stdout)
    hint = "Try 'vek-map --help'.\n"
    for args, status in (([], 2), (["-x"], 2), (["--frobnicate", "EXAMPLE.SCN"], 2)):
        r = run([vek_map] + args, work)
        if r.returncode != status or not r.stderr.decode().endswith(hint) or r.stdout:
            fail("vek-map %s: %d %r" % (args, r.returncode, r.stderr))
    for option in ("--version", "-V"):
        r = run([vek_map, option], work)
        if r.returncode != 0 or r.stdout.decode() != "vek-map (VEK) 02\n" + licence:
            fail("vek-map %s: %r" % (option, r.stdout))
    r = run([vek_map, "-h"], work)
    if r.returncode != 0 or not r.stdout.decode().startswith("Usage: vek-map SCENERY"):
        fail("vek-map -h: %r" % r.stdout)
    with open(os.path.join(work, "SHORT.SCN"), "wb") as f:
        f.write(scenery[:49])
    r = run([vek_map, "SHORT.SCN"], work)
    if r.returncode != 1 or \
            r.stderr.decode() != "vek-map: SHORT.SCN: Bad source file request...\n" or \
            os.path.exists(os.path.join(work, "SHORT.svg")):
        fail("vek-map on a 49-byte scenery: %d %r" % (r.returncode, r.stderr))

    # "-" writes the same picture to standard output, and no file.
    with open(os.path.join(work, "EXAMPLE.svg"), "rb") as f:
        drawn_file = f.read()
    before = sorted(os.listdir(work))
    r = run([vek_map, "EXAMPLE.SCN", "-"], work)
    if r.returncode != 0 or r.stdout != drawn_file or r.stderr or \
            sorted(os.listdir(work)) != before:
        fail("vek-map EXAMPLE.SCN -: %d, %d bytes" % (r.returncode, len(r.stdout)))

    # A scenery compared with itself: every element unchanged.
    r = run([vek_map, "--compare", "EXAMPLE.SCN", "EXAMPLE.SCN"], work)
    if r.returncode != 0 or r.stdout.decode() != \
            " Created map: EXAMPLE-compare.svg (%d elements: 0 changed, 0 added, 0 removed)\n" \
            % total:
        fail("vek-map --compare with itself: %r %r" % (r.stdout, r.stderr))
    compared = ET.parse(os.path.join(work, "EXAMPLE-compare.svg")).getroot()
    changes = [g.get("data-change") for g in compared.iter(SVG + "g") if g.get("class") == "marker"]
    if changes != ["unchanged"] * total:
        fail("comparison with itself: %s" % changes)

    # A private copy of the full device as output: the write fails, the device stays.
    full = os.path.join(work, "FULL")
    try:
        os.mknod(full, stat.S_IFCHR | 0o666, os.makedev(1, 7))
    except OSError as e:
        print("skipped the device check: %s" % e)
    else:
        r = run([vek_map, "EXAMPLE.SCN", "FULL"], work)
        if r.returncode != 1 or r.stderr.decode() != "vek-map: FULL: disk full\n" or \
                not stat.S_ISCHR(os.lstat(full).st_mode):
            fail("vek-map onto a full device: %d %r" % (r.returncode, r.stderr))
        # Standard output on the full device: the map cannot be written, and the status says so.
        with open(full, "wb") as device:
            r = subprocess.run([vek_map, "EXAMPLE.SCN", "-"], cwd=work, stdout=device,
                               stderr=subprocess.PIPE)
        if r.returncode != 1 or r.stderr.decode() != \
                "vek-map: standard output: cannot be written\n":
            fail("vek-map - onto a full device: %d %r" % (r.returncode, r.stderr))
    # A pipe whose reader is gone: the failed write is reported, not a death by signal.
    reader, writer = os.pipe()
    os.close(reader)
    r = subprocess.run([vek_map, "EXAMPLE.SCN", "-"], cwd=work, stdout=writer,
                       stderr=subprocess.PIPE)
    os.close(writer)
    if r.returncode != 1 or r.stderr.decode() != "vek-map: standard output: cannot be written\n":
        fail("vek-map - into a closed pipe: %d %r" % (r.returncode, r.stderr))
    # A map larger than the file size limit: a failed write like any other, the older map kept.
    def limit_file_size():
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    with open(os.path.join(work, "EXAMPLE.svg"), "rb") as f:
        older = f.read()
    r = subprocess.run([vek_map, "EXAMPLE.SCN"], cwd=work, capture_output=True,
                       preexec_fn=limit_file_size)
    with open(os.path.join(work, "EXAMPLE.svg"), "rb") as f:
        kept = f.read() == older
    if r.returncode != 1 or r.stderr.decode() != "vek-map: EXAMPLE.svg: disk full\n" or not kept:
        fail("vek-map over the file size limit: %d %r" % (r.returncode, r.stderr))
    leftovers = [n for n in os.listdir(work) if ".vek-" in n]
    if leftovers:
        fail("temporary names left: %s" % leftovers)

    print("map of the example: %d markers, %d ILS, counts %s" % (len(markers), ils, counts))


if __name__ == "__main__":
    main()
