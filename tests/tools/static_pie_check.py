#!/usr/bin/env python3
"""Checks that each program given is a static position-independent executable: an ELF file of
type ET_DYN (so the kernel places it at a random address) without a PT_INTERP program header
(so no dynamic loader and no shared library is involved when it starts)."""
import struct
import sys

ET_DYN = 3
PT_INTERP = 3


def problem(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        return "not a 64-bit little-endian ELF file"
    e_type, = struct.unpack_from("<H", data, 16)
    e_phoff, = struct.unpack_from("<Q", data, 32)
    e_phentsize, e_phnum = struct.unpack_from("<HH", data, 54)
    if e_type != ET_DYN:
        return "ELF type %d, not position-independent" % e_type
    for i in range(e_phnum):
        p_type, = struct.unpack_from("<I", data, e_phoff + i * e_phentsize)
        if p_type == PT_INTERP:
            return "names a dynamic loader"
    return None


def main():
    failed = False
    for path in sys.argv[1:]:
        why = problem(path)
        if why:
            print("%s: %s" % (path, why))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
