#!/usr/bin/env python3
"""Prints the subsystem a Windows program (.exe) is built for, as its PE header names it:
"2 GUI" for a program with windows only, "3 console" for one that gets a console window.

Usage: read_subsystem.py FILE.exe
"""
import struct
import sys

SUBSYSTEM_NAMES = {2: "GUI", 3: "console"}


def subsystem(data):
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[:2] != b"MZ" or data[pe_offset : pe_offset + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    # The optional header follows the four-byte signature and the 20-byte file header; its
    # Subsystem field is at the same offset in the 32- and the 64-bit form.
    (value,) = struct.unpack_from("<H", data, pe_offset + 24 + 68)
    return value


def main():
    value = subsystem(open(sys.argv[1], "rb").read())
    print(value, SUBSYSTEM_NAMES.get(value, "other"))


if __name__ == "__main__":
    main()
