#!/usr/bin/env python3
"""Writes src/text/Gb18030Tables.cpp: the GB18030 mapping of the system's iconv (glibc), as data.

The core converts GB18030 itself so that it needs no iconv on any platform; this script is the
only place that asks iconv, and the committed output is what the build uses. Before writing, the
script checks that the tables, read the way src/text/Gbk.cpp reads them, give exactly iconv's
answer for every one-, two- and four-byte sequence and for every Unicode code point.

Run it from anywhere on a glibc system: scripts/gen-gb18030-tables.py
"""

import ctypes
import ctypes.util
import os
import struct
import sys

LEADS = range(0x81, 0xFF)
TRAILS = [b for b in range(0x40, 0xFF) if b != 0x7F]  # 190 second bytes of a two-byte code
DIGITS = range(0x30, 0x3A)
LAST_FOUR_BYTE_INDEX = len(LEADS) * 10 * len(LEADS) * 10 - 1
OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "text",
                      "Gb18030Tables.cpp")


class Iconv:
    """One direction of the C library's iconv, one whole input at a time."""

    def __init__(self, to_code, from_code):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        pointer = ctypes.POINTER
        libc.iconv.restype = ctypes.c_size_t
        libc.iconv.argtypes = [ctypes.c_void_p, pointer(ctypes.c_char_p), pointer(ctypes.c_size_t),
                               pointer(ctypes.c_char_p), pointer(ctypes.c_size_t)]
        self._libc = libc
        self._cd = libc.iconv_open(to_code.encode(), from_code.encode())
        if self._cd in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"iconv cannot convert {from_code} to {to_code}")

    def __call__(self, data):
        """The converted bytes, or None when iconv rejects any part of `data`."""
        self._libc.iconv(self._cd, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        target = ctypes.create_string_buffer(64)
        in_ptr, in_left = ctypes.cast(source, ctypes.c_char_p), ctypes.c_size_t(len(data))
        out_ptr, out_left = ctypes.cast(target, ctypes.c_char_p), ctypes.c_size_t(64)
        rc = self._libc.iconv(self._cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                              ctypes.byref(out_ptr), ctypes.byref(out_left))
        if rc == ctypes.c_size_t(-1).value or in_left.value:
            return None
        return target.raw[:64 - out_left.value]


def four_bytes(index):
    """The four-byte GB18030 sequence with the given linear index (0 for 81 30 81 30)."""
    digit2, index = index % 10, index // 10
    lead2, index = index % 126, index // 126
    digit1, lead1 = index % 10, index // 10
    return bytes([0x81 + lead1, 0x30 + digit1, 0x81 + lead2, 0x30 + digit2])


def decoder():
    to_utf32 = Iconv("UTF-32LE", "GB18030")

    def decode(sequence):
        out = to_utf32(sequence)
        if out is None:
            return None
        if len(out) != 4:
            sys.exit(f"{sequence.hex()} decodes to more than one character")
        return struct.unpack("<I", out)[0]

    return decode


def read_iconv():
    """iconv's two-byte table (None where it has no character) and its four-byte mapping."""
    decode = decoder()
    two_byte = [decode(bytes([lead, trail])) for lead in LEADS for trail in TRAILS]
    four_byte = {}
    for index in range(LAST_FOUR_BYTE_INDEX + 1):
        code_point = decode(four_bytes(index))
        if code_point is not None:
            four_byte[index] = code_point
    return two_byte, four_byte


def ranges_of(four_byte):
    """Runs of consecutive indices that map to consecutive code points: (index, code point, count)."""
    ranges = []
    for index in sorted(four_byte):
        code_point = four_byte[index]
        if ranges:
            first_index, first_code_point, count = ranges[-1]
            if index == first_index + count and code_point == first_code_point + count:
                ranges[-1] = (first_index, first_code_point, count + 1)
                continue
        ranges.append((index, code_point, 1))
    return ranges


def utf8(code_point):
    return chr(code_point).encode("utf-8", "surrogatepass")


def check(two_byte, ranges):
    """The tables, read as the converter reads them, against iconv over the whole code space."""
    decode = decoder()
    to_gb18030 = Iconv("GB18030", "UTF-8")
    for single in range(0x100):
        expected = decode(bytes([single]))
        ours = single if single < 0x80 else None
        if expected != ours:
            sys.exit(f"single byte {single:02X}: iconv gives {expected}")
    two_byte_code = {}
    for position, code_point in enumerate(two_byte):
        if code_point is not None:
            two_byte_code.setdefault(code_point, bytes([LEADS[position // 190],
                                                        TRAILS[position % 190]]))
    four_byte_code = {}
    for first_index, first_code_point, count in ranges:
        for k in range(count):
            four_byte_code[first_code_point + k] = four_bytes(first_index + k)
    for code_point in range(0x80, 0x110000):
        if 0xD800 <= code_point <= 0xDFFF:
            continue
        ours = two_byte_code.get(code_point) or four_byte_code.get(code_point)
        if to_gb18030(utf8(code_point)) != ours:
            sys.exit(f"U+{code_point:04X}: the tables encode it as {ours}")


def write(two_byte, ranges):
    lines = [
        "// Generated by scripts/gen-gb18030-tables.py from the C library's iconv; do not edit.",
        "// clang-format off",
        '#include "text/Gb18030Tables.h"',
        "",
        "namespace tavrine::text::gb18030 {",
        "",
        "const std::uint32_t kTwoByteCodePoints[kLeadCount * kTrailCount] = {",
    ]
    values = [f"0x{c or 0:04X}," for c in two_byte]
    lines += ["    " + " ".join(values[i:i + 10]) for i in range(0, len(values), 10)]
    lines += ["};", "", "static const FourByteRange kRanges[] = {"]
    lines += [f"    {{{i}, 0x{c:04X}, {n}}}," for i, c, n in ranges]
    lines += ["};", "", "const std::span<const FourByteRange> kFourByteRanges(kRanges);", "",
              "}  // namespace tavrine::text::gb18030", ""]
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines))


def main():
    two_byte, four_byte = read_iconv()
    ranges = ranges_of(four_byte)
    check(two_byte, ranges)
    write(two_byte, ranges)
    print(f"{os.path.normpath(OUTPUT)}: {sum(c is not None for c in two_byte)} two-byte codes, "
          f"{len(ranges)} four-byte ranges")


if __name__ == "__main__":
    main()
